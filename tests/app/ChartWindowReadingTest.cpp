// The chart window: each race's mark painted where it lies, a legend entry that
// hides its grade, a chart of no races that says so, and after searches against
// the stand-in game server a saved SVG of vector shapes with the note the command
// line's has and a clicked point's row in the middle of the grid.
#include <QGraphicsTextItem>
#include <QLegendMarker>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>

#include "ChartFixture.h"

using namespace Qt::StringLiterals;

namespace hoofmark::workplacetest {
namespace {

TEST_F(ChartOfRowsTest, AChartOfNoRacesSaysSoInsteadOfBareAxes) {
    auto* said = window.findChild<QLabel*>(u"NoRaces"_s);
    ASSERT_NE(said, nullptr);
    show({});
    EXPECT_TRUE(said->isVisible());
    EXPECT_EQ(said->text(), u"No races to chart"_s);
    for (QAbstractAxis* axis : chart()->axes()) EXPECT_FALSE(axis->isVisible());
    const std::filesystem::path svg = dir.path() / "none.svg";
    ASSERT_TRUE(window.saveImage(QString::fromStdString(svg.string())));
    const std::string written = testing::TempDir::readFile(svg);
    EXPECT_NE(written.find(">No races to chart</text>"), std::string::npos) << written;
    EXPECT_EQ(written.find("class=\"mark\""), std::string::npos);

    show(weekRaces());
    EXPECT_FALSE(said->isVisible());
    for (QAbstractAxis* axis : chart()->axes()) EXPECT_TRUE(axis->isVisible());
}

TEST_F(ChartOfRowsTest, EachMarkIsPaintedWhereItsRaceLiesInItsGradesColour) {
    show(weekRaces());
    const ChartSeries& g1 = window.chartData().series.at(0);
    ASSERT_EQ(g1.name, "G1");
    const QRgb red = seriesRgb(SeriesColor::G1, false) | 0xFF000000u;
    QWidget* viewport = window.chartView()->viewport();
    auto colourAt = [&](QPointF at) { return viewport->grab().toImage().pixel(at.toPoint()); };
    // A G1 race whose mark no other mark touches.
    const ChartPoint* alone = nullptr;
    for (const ChartPoint& point : g1.points) {
        const QPointF at = window.positionOf(point);
        bool touched = false;
        for (const ChartSeries& series : window.chartData().series) {
            for (const ChartPoint& other : series.points) {
                const QPointF apart = window.positionOf(other) - at;
                touched |= &other != &point && std::hypot(apart.x(), apart.y()) < 10;
            }
        }
        if (!touched) alone = &point;
    }
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(colourAt(window.positionOf(*alone)), red);

    // Zoomed about another place the mark moves, and is painted where it went.
    const QPointF before = window.positionOf(*alone);
    const QRectF plot = chart()->plotArea();
    wheel(window.chartView()->mapFromScene(chart()->mapToScene(plot.center())), 1);
    QApplication::processEvents();
    const QPointF after = window.positionOf(*alone);
    EXPECT_GT(std::hypot(after.x() - before.x(), after.y() - before.y()), 5);
    if (plot.contains(chart()->mapFromScene(window.chartView()->mapToScene(after.toPoint())))) {
        EXPECT_EQ(colourAt(after), red);
    }

    // Hidden with its legend entry, the grade leaves no mark.
    emit chart()->legend()->markers(chart()->series().at(0)).first()->clicked();
    QApplication::processEvents();
    EXPECT_NE(colourAt(after), red);
}

TEST_F(ChartOfRowsTest, ALegendEntryHidesAndShowsItsGrade) {
    show(weekRaces());
    const std::vector<ChartSeries>& series = window.chartData().series;
    ASSERT_EQ(series.size(), 3u);
    ASSERT_EQ(series[2].name, "G3");
    const QList<QAbstractSeries*> drawn = chart()->series();
    const QList<QLegendMarker*> entries = chart()->legend()->markers(drawn[2]);
    ASSERT_EQ(entries.size(), 1);
    QLegendMarker* g3 = entries.first();
    auto hitsOfG3 = [&] {
        int hits = 0;
        for (const ChartPoint& point : window.chartData().series[2].points) {
            if (window.pointAt(window.positionOf(point)) == &point) ++hits;
        }
        return hits;
    };
    ASSERT_GT(hitsOfG3(), 0);

    // Clicked with the mouse, on its name.
    QGraphicsTextItem* name = nullptr;
    for (QGraphicsItem* item : chart()->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && chart()->legend()->isAncestorOf(text) && text->toPlainText() == u"G3"_s) {
            name = text;
        }
    }
    ASSERT_NE(name, nullptr);
    const QPoint onName = window.chartView()->mapFromScene(name->sceneBoundingRect().center());
    QTest::mouseClick(window.chartView()->viewport(), Qt::LeftButton, {}, onName);
    EXPECT_FALSE(drawn[2]->isVisible());
    EXPECT_TRUE(drawn[0]->isVisible() && drawn[1]->isVisible());
    EXPECT_TRUE(g3->isVisible());  // kept, dimmed
    EXPECT_LT(g3->labelBrush().color().alphaF(), 0.5);
    EXPECT_EQ(hitsOfG3(), 0);  // hidden points neither hover nor click

    // Drawn again (a sort, a new search), the grade stays hidden; a saved SVG
    // leaves its marks out and keeps its legend entry.
    window.showChart(window.chartData());
    QApplication::processEvents();
    QAbstractSeries* again = chart()->series()[2];
    EXPECT_FALSE(again->isVisible());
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
    EXPECT_NE(written.find(">G3</text>"), std::string::npos);

    QLegendMarker* entry = chart()->legend()->markers(again).first();
    emit entry->clicked();
    EXPECT_TRUE(again->isVisible());
    EXPECT_DOUBLE_EQ(entry->labelBrush().color().alphaF(), 1.0);
    EXPECT_GT(hitsOfG3(), 0);
}

TEST_F(ChartWindowTest, SaveImageAsSvgWritesVectorShapesWithTheNotShownNote) {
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
    };
    auto read = [](const std::string& svg) {
        Read found;
        QXmlStreamReader xml(QByteArray::fromStdString(svg));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            ++found.elements[xml.name().toString()];
            const QString kind = xml.attributes().value(u"class"_s).toString();
            if (!kind.isEmpty()) ++found.classes[kind];
            if (kind == u"note"_s) found.note = xml.readElementText();
        }
        if (xml.hasError()) found.error = xml.errorString();
        return found;
    };

    const Read whole = read(save("whole.svg"));
    EXPECT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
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
    QChartView* view = chart->chartView();
    const QPoint middle =
        view->mapFromScene(chart->chart()->mapToScene(chart->chart()->plotArea().center()));
    QWheelEvent wheel(middle, view->viewport()->mapToGlobal(middle), {}, QPoint(0, 3 * 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    const Read zoomed = read(save("zoomed.svg"));
    EXPECT_TRUE(zoomed.error.isEmpty()) << zoomed.error.toStdString();
    EXPECT_EQ(zoomed.elements.count(u"image"_s), 0u);
    EXPECT_GT(zoomed.classes.at(u"mark"_s), 0);
    EXPECT_LT(zoomed.classes.at(u"mark"_s), whole.classes.at(u"mark"_s));
    EXPECT_EQ(zoomed.note, whole.note);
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
            const QPointF at = chart->positionOf(point);
            if (chart->pointAt(at) != &point) continue;
            ++clicked;
            QTest::mouseClick(chart->chartView()->viewport(), Qt::LeftButton, {}, at.toPoint());
            const QModelIndex current = grid->selectionModel()->currentIndex();
            ASSERT_EQ(model->storeRow(current.row()), point.row);
            const QRect shown = grid->visualRect(current);
            EXPECT_NEAR(shown.center().y(), grid->viewport()->height() / 2, shown.height())
                << "row " << point.row;
        }
    }
    EXPECT_EQ(clicked, 3);
}

TEST_F(ChartWindowTest, TheChartBeforeAnySearchSaysThereAreNoRaces) {
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->findChild<QLabel*>(u"NoRaces"_s)->isVisible());
    search("Command1", "601", "608");
    EXPECT_FALSE(chart->findChild<QLabel*>(u"NoRaces"_s)->isVisible());
}

}  // namespace
}  // namespace hoofmark::workplacetest
