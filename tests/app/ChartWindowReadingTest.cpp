// The chart window: each race's mark painted where it lies, a legend entry that
// hides its grade, a chart of no races that says so, and after searches against
// the stand-in game server a saved SVG of vector shapes with the note the command
// line's has and a clicked point's row in the middle of the grid.
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>

#include "ChartFixture.h"
#include "RowsChart.h"

using namespace Qt::StringLiterals;

namespace hoofmark::workplacetest {
namespace {

TEST_F(ChartOfRowsTest, AChartOfNoRacesSaysSoInsteadOfBareAxes) {
    show({});
    EXPECT_TRUE(layout().empty);
    EXPECT_TRUE(paintedNow(plot()).labels.empty());  // no axes
    EXPECT_EQ(plot()->painted().marks, 0);
    const std::filesystem::path svg = dir.path() / "none.svg";
    ASSERT_TRUE(window.saveImage(QString::fromStdString(svg.string())));
    const std::string written = testing::TempDir::readFile(svg);
    EXPECT_NE(written.find(">No races to chart</text>"), std::string::npos) << written;
    EXPECT_EQ(written.find("class=\"mark\""), std::string::npos);

    show(weekRaces());
    EXPECT_FALSE(layout().empty);
    EXPECT_FALSE(paintedNow(plot()).labels.empty());
}

TEST_F(ChartOfRowsTest, EachMarkIsPaintedWhereItsRaceLiesInItsGradesColour) {
    show(weekRaces());
    const ChartSeries& g1 = window.chartData().series.at(0);
    ASSERT_EQ(g1.name, "G1");
    const QRgb red = seriesRgb(SeriesColor::G1, false) | 0xFF000000u;
    auto colourAt = [&](QPointF at) { return plot()->grab().toImage().pixel(at.toPoint()); };
    // A G1 race whose mark no other mark touches.
    const ChartPoint* alone = nullptr;
    for (const ChartPoint& point : g1.points) {
        const QPointF at = plot()->positionOf(point);
        bool touched = false;
        for (const ChartSeries& series : window.chartData().series) {
            for (const ChartPoint& other : series.points) {
                const QPointF apart = plot()->positionOf(other) - at;
                touched |= &other != &point && std::hypot(apart.x(), apart.y()) < 10;
            }
        }
        if (!touched) alone = &point;
    }
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(colourAt(plot()->positionOf(*alone)), red);

    // Zoomed about another place the mark moves, and is painted where it went.
    const QPointF before = plot()->positionOf(*alone);
    const ChartBox& box = layout().plot;
    wheel(QPointF(box.left + box.width / 2, box.top + box.height / 2).toPoint(), 1);
    const QPointF after = plot()->positionOf(*alone);
    EXPECT_GT(std::hypot(after.x() - before.x(), after.y() - before.y()), 5);
    if (layout().plot.contains(after.x(), after.y())) {
        EXPECT_EQ(colourAt(after), red);
    }

    // Hidden with its legend entry, the grade leaves no mark.
    plot()->toggleSeries(0);
    EXPECT_NE(colourAt(after), red);
}

TEST_F(ChartOfRowsTest, ALegendEntryHidesAndShowsItsGradeByMouseAndKeys) {
    show(weekRaces());
    const std::vector<ChartSeries>& series = window.chartData().series;
    ASSERT_EQ(series.size(), 3u);
    ASSERT_EQ(series[2].name, "G3");
    auto hitsOfG3 = [&] {
        int hits = 0;
        for (const ChartPoint& point : window.chartData().series[2].points) {
            if (plot()->pointAt(plot()->positionOf(point)) == &point) ++hits;
        }
        return hits;
    };
    auto g3Shown = [&] { return window.chartData().series[2].shown; };
    ASSERT_GT(hitsOfG3(), 0);

    // Clicked with the mouse, on its name.
    ASSERT_EQ(layout().legend.size(), 3u);
    const LegendEntry& entry = layout().legend[2];
    const QPoint onName(static_cast<int>(entry.nameX + 5),
                        static_cast<int>(layout().legendBaseline - 4));
    QTest::mouseClick(plot(), Qt::LeftButton, {}, onName);
    EXPECT_FALSE(g3Shown());
    EXPECT_TRUE(series[0].shown && series[1].shown);
    EXPECT_EQ(hitsOfG3(), 0);  // hidden marks neither hover nor click
    EXPECT_NE(layout().note.find("Hidden by you: G3"), std::string::npos) << layout().note;

    // Drawn again (a sort, a new search), the grade stays hidden and the note
    // says so; a saved SVG leaves its marks out, keeps its legend entry, dimmed,
    // and says the same.
    window.showChart(buildChart(rows, gridRows(rows), SearchKind::Week, {}, PurseDigits::Grouped));
    EXPECT_FALSE(g3Shown());
    EXPECT_NE(layout().note.find("Hidden by you: G3"), std::string::npos) << layout().note;
    const std::filesystem::path svg = dir.path() / "hidden.svg";
    ASSERT_TRUE(window.saveImage(QString::fromStdString(svg.string())));
    const std::string written = testing::TempDir::readFile(svg);
    const std::vector<Listed> races = weekRaces();
    const auto g3Marks = static_cast<std::size_t>(
        std::count_if(races.begin(), races.end(), [](const Listed& r) { return r.grade == "G3"; }));
    std::size_t marks = 0;
    for (std::size_t at = 0; (at = written.find("class=\"mark\"", at)) != std::string::npos; ++at) {
        ++marks;
    }
    EXPECT_EQ(marks, races.size() - g3Marks);
    EXPECT_NE(written.find("opacity=\"0.35\">G3</text>"), std::string::npos);
    EXPECT_NE(written.find("Hidden by you: G3"), std::string::npos);

    // With the keys: 3 for the third entry, shown again; 1 hides G1.
    plot()->setFocus();
    QTest::keyClick(plot(), Qt::Key_3);
    EXPECT_TRUE(g3Shown());
    EXPECT_GT(hitsOfG3(), 0);
    EXPECT_EQ(layout().note.find("Hidden"), std::string::npos) << layout().note;
    QTest::keyClick(plot(), Qt::Key_1);
    EXPECT_FALSE(window.chartData().series[0].shown);
    QTest::keyClick(plot(), Qt::Key_9);  // no ninth entry: nothing changes
    EXPECT_TRUE(g3Shown() && series[1].shown);
}

TEST_F(ChartWindowTest, SaveImageAsSvgWritesWhatIsPaintedInVectorShapesWithTheNotShownNote) {
    search("Command1", "601", "650");
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_FALSE(chart->chartData().note().empty());  // the weeks hold races without finishers
    auto save = [&](const std::string& name) {
        const std::filesystem::path svg = dir.path() / name;
        modals.fileNames.push_back(QString::fromStdString(svg.string()));
        QTest::mouseClick(chart->findChild<QPushButton*>(u"SaveImage"_s), Qt::LeftButton);
        return testing::TempDir::readFile(svg);
    };
    // Elements by name and class, and the text of the note.
    struct Read {
        QString error;
        std::map<QString, int> elements;
        std::map<QString, int> classes;
        QString note;
        std::vector<std::string> axisTexts;  // tick labels, then the axes' titles
    };
    auto read = [](const std::string& svg) {
        Read found;
        QXmlStreamReader xml(QByteArray::fromStdString(svg));
        bool inAxes = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"g"_s) inAxes = false;
            if (token != QXmlStreamReader::StartElement) continue;
            ++found.elements[xml.name().toString()];
            const QString kind = xml.attributes().value(u"class"_s).toString();
            if (!kind.isEmpty()) ++found.classes[kind];
            if (kind == u"axes"_s) inAxes = true;
            if (kind == u"note"_s) found.note = xml.readElementText();
            if (inAxes && xml.name() == u"text"_s) {
                found.axisTexts.push_back(xml.readElementText().toStdString());
            }
        }
        if (xml.hasError()) found.error = xml.errorString();
        return found;
    };

    // The same tick labels and marks as the plot painted, then the axes' titles.
    auto expectAsPainted = [&](const Read& saved, const char* when) {
        const PaintedChart& painted = paintedNow(chart->plot());
        ASSERT_GE(saved.axisTexts.size(), painted.labels.size()) << when;
        EXPECT_EQ(std::vector<std::string>(
                      saved.axisTexts.begin(),
                      saved.axisTexts.begin() + static_cast<std::ptrdiff_t>(painted.labels.size())),
                  painted.labels)
            << when;
        EXPECT_EQ(saved.axisTexts.size(), painted.labels.size() + 2) << when;  // x and y titles
        EXPECT_EQ(saved.classes.at(u"mark"_s), painted.marks) << when;
    };
    const Read whole = read(save("whole.svg"));
    EXPECT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    expectAsPainted(whole, "whole");
    EXPECT_EQ(whole.elements.count(u"image"_s), 0u);
    EXPECT_EQ(whole.classes.at(u"mark"_s), chart->chartData().races);
    EXPECT_EQ(whole.note, QString::fromStdString(chart->chartData().note()));
    // The command line's chart of the same search says the same.
    const std::filesystem::path cliSvg = dir.path() / "cli.svg";
    cli({"--chart", cliSvg.string(), "week", "601", "650"});
    const Read commandLine = read(testing::TempDir::readFile(cliSvg));
    EXPECT_EQ(commandLine.note, whole.note);
    EXPECT_EQ(commandLine.classes.at(u"mark"_s), whole.classes.at(u"mark"_s));

    // Zoomed in: what is shown, vector shapes still.
    ChartPlot* view = chart->plot();
    const ChartBox& plot = view->layout().plot;
    wheelOn(view, QPointF(plot.left + plot.width / 2, plot.top + plot.height / 2).toPoint(), 3);
    const Read zoomed = read(save("zoomed.svg"));
    EXPECT_TRUE(zoomed.error.isEmpty()) << zoomed.error.toStdString();
    EXPECT_EQ(zoomed.elements.count(u"image"_s), 0u);
    EXPECT_GT(zoomed.classes.at(u"mark"_s), 0);
    EXPECT_LT(zoomed.classes.at(u"mark"_s), whole.classes.at(u"mark"_s));
    EXPECT_EQ(zoomed.note, whole.note);
    expectAsPainted(zoomed, "zoomed");
    // Moved sideways with a key: other ticks, still as painted.
    for (int i = 0; i < 3; ++i) QTest::keyClick(view, Qt::Key_Left);
    const Read moved = read(save("moved.svg"));
    EXPECT_NE(moved.axisTexts, zoomed.axisTexts);
    expectAsPainted(moved, "moved");
}

TEST_F(ChartWindowTest, AClickedPointsRowIsScrolledToTheMiddleOfTheGrid) {
    search("Command1", "601", "1000");
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    int clicked = 0;
    for (const ChartSeries& series : chart->chartData().series) {
        for (const ChartPoint& point : series.points) {
            // Rows far down and far from the end, each hit alone.
            if (clicked >= 3 || point.row < 300 || point.row > model->rowCount() - 300) continue;
            const QPointF at = chart->plot()->positionOf(point);
            if (chart->plot()->pointAt(at) != &point) continue;
            ++clicked;
            QTest::mouseClick(chart->plot(), Qt::LeftButton, {}, at.toPoint());
            const QModelIndex current = grid->selectionModel()->currentIndex();
            ASSERT_EQ(model->storeRow(current.row()), point.row);
            const QRect shown = grid->visualRect(current);
            EXPECT_NEAR(shown.center().y(), grid->viewport()->height() / 2, shown.height())
                << "row " << point.row;
        }
    }
    EXPECT_EQ(clicked, 3);
}

TEST(ChartWindowPlace, TheChartOpensBesideTheMainWindowWhereTheScreenHasRoom) {
    const QRect screen(0, 0, 1920, 1040);
    const QSize chart(836, 640);
    struct {
        QRect main;
        std::optional<QPoint> at;
        const char* what;
    } cases[] = {
        {QRect(40, 30, 620, 650), QPoint(660, 30), "room on the right"},
        {QRect(1200, 100, 620, 650), QPoint(364, 100), "room on the left only"},
        {QRect(40, 600, 620, 650), QPoint(660, 400), "level with it, inside the screen"},
        {QRect(500, 30, 900, 650), std::nullopt, "no room either side"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(besideWindow(c.main, chart, screen), c.at) << c.what;
        if (const auto at = besideWindow(c.main, chart, screen)) {
            const QRect placed(*at, chart);
            EXPECT_FALSE(placed.intersects(c.main)) << c.what;
            EXPECT_TRUE(screen.contains(placed)) << c.what;
        }
    }
}

TEST_F(ChartWindowTest, TheChartBeforeAnySearchSaysThereAreNoRaces) {
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->plot()->layout().empty);
    search("Command1", "601", "608");
    EXPECT_FALSE(chart->plot()->layout().empty);
}

}  // namespace
}  // namespace hoofmark::workplacetest
