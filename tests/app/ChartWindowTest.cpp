// The chart window driven through real widgets on the offscreen platform, after
// searches against the stand-in game server on 127.0.0.1: the kind of chart each
// search draws, a point per race with a winner, following the grid, clicks and
// hovering, zoom, saving and the palette.
#include <QImage>
#include <QWheelEvent>

#include "ChartFixture.h"
#include "TestFiles.h"
#include "XmlCheck.h"

using namespace Qt::StringLiterals;

namespace hoofmark::workplacetest {
namespace {

TEST_F(ChartWindowTest, EachSearchDrawsItsKindOfChartWithAPointPerRaceWithAWinner) {
    const gameserver::GradedRace race = data.gradedRaces(601).front();
    std::string horse;
    for (const gameserver::GradedRace& r : data.gradedRaces(601)) {
        if (r.finishers >= 3) horse = r.place;
    }
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    struct {
        const char* command;
        std::string term;
        ChartKind kind;
    } cases[] = {
        {"Command1", "", ChartKind::PurseAgainstFigure},
        {"Command3", "", ChartKind::PurseAgainstFigure},
        {"Command5", std::to_string(race.track), ChartKind::PurseAgainstFigure},
        {"Command4", race.name, ChartKind::FigureByWeek},
        {"Command6", horse, ChartKind::FinishByWeek},
    };
    int leftOut = 0;
    for (const auto& c : cases) {
        search(c.command, "601", "650", c.term.c_str());
        const auto [winners, without] = winnersAndNot();
        ASSERT_GT(winners, 0) << c.command;
        leftOut += without;
        EXPECT_EQ(chart->chartData().kind, c.kind) << c.command;
        ChartPlot* plot = chart->plot();
        EXPECT_EQ(paintedNow(plot).marks, winners) << c.command;
        const ChartLayout& layout = plot->layout();
        EXPECT_EQ(layout.note.find(std::to_string(without)) != std::string::npos, without > 0)
            << c.command << ": " << layout.note;

        const std::vector<ChartSeries>& series = chart->chartData().series;
        switch (c.kind) {
            case ChartKind::PurseAgainstFigure:
                // Marks without a line, one series a grade, each with a legend entry.
                for (const ChartSeries& s : series) {
                    EXPECT_FALSE(s.line) << c.command;
                    EXPECT_EQ(s.name.front(), 'G') << c.command;
                }
                EXPECT_EQ(layout.legend.size(), series.size());
                EXPECT_FALSE(layout.y2.has_value());
                break;
            case ChartKind::FigureByWeek:
                // The figure a line with marks, the purse a line on a second axis.
                ASSERT_EQ(series.size(), 2u);
                EXPECT_TRUE(series[0].line && series[0].markers);
                EXPECT_TRUE(series[1].line && !series[1].markers && series[1].rightAxis);
                EXPECT_TRUE(layout.y2.has_value());
                break;
            case ChartKind::FinishByWeek: {
                std::vector<std::string> places;
                for (const ChartTick& tick : layout.y.ticks) places.push_back(tick.label);
                EXPECT_EQ(places, (std::vector<std::string>{"1st", "2nd", "3rd"}));
                EXPECT_TRUE(layout.y.reversed);
                break;
            }
        }
    }
    EXPECT_GT(leftOut, 0);  // the weeks hold races without finishers
}

TEST_F(ChartWindowTest, AClickOnAPointSelectsItsRowAndItsHoverLabelStaysWhileTheMouseRests) {
    search("Command1", "601", "650");
    clickHeader(12);  // sorted by purse: the chart's rows are the rows as shown
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    ChartPlot* view = chart->plot();
    QPointF at;
    const ChartPoint* point = clearPoint(chart, at);
    ASSERT_NE(point, nullptr);
    const int row = point->row;

    // The mouse comes to rest on the mark: its race is named, and stays named.
    moveOn(view, at);
    QLabel* label = view->hoverLabel();
    const QString raceName = model->index(model->modelRow(row), 0).data().toString();
    ASSERT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().contains(raceName)) << label->text().toStdString();
    EXPECT_TRUE(label->text().contains(model->index(model->modelRow(row), 1).data().toString()));
    QTest::qWait(2000);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().contains(raceName));
    // Moved off every mark, it goes.
    moveOn(view, QPointF(2, 2));
    EXPECT_FALSE(label->isVisible());

    QTest::mouseClick(view, Qt::LeftButton, {}, at.toPoint());
    const QModelIndex current = grid->selectionModel()->currentIndex();
    EXPECT_EQ(model->storeRow(current.row()), row);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(current.row(), {}));
    // Scrolled to it.
    const QRect shown = grid->visualRect(current);
    EXPECT_TRUE(shown.bottom() >= 0 && shown.top() < grid->viewport()->height())
        << shown.top() << " " << grid->viewport()->height();

    // A click beside every point selects nothing new.
    grid->selectionModel()->clearSelection();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(grid->selectionModel()->hasSelection());
}

TEST_F(ChartWindowTest, TheChartFollowsSortsAndNewSearches) {
    search("Command1", "601", "608");
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    // The points of each grade in the order the rows are shown.
    auto inShownOrder = [&] {
        for (const ChartSeries& series : chart->chartData().series) {
            for (std::size_t i = 1; i < series.points.size(); ++i) {
                if (model->modelRow(series.points[i - 1].row) >
                    model->modelRow(series.points[i].row)) {
                    return false;
                }
            }
        }
        return true;
    };
    auto marks = [&] { return paintedNow(chart->plot()).marks; };
    const int before = marks();
    for (int col : {13, 13, 0}) {
        clickHeader(col);
        EXPECT_TRUE(inShownOrder()) << col;
        EXPECT_EQ(marks(), before);
    }
    search("Command4", "601", "650", data.gradedRaces(601).front().name.c_str());
    EXPECT_EQ(chart->chartData().kind, ChartKind::FigureByWeek);
    EXPECT_EQ(marks(), winnersAndNot().first);
    // The right-click menu opens the same window.
    modals.menuChoices.push_back(u"Chart"_s);
    emit grid->customContextMenuRequested(grid->visualRect(model->index(0, 2)).center());
    EXPECT_TRUE(modals.menuSeen.contains(u"Chart"_s));
    EXPECT_EQ(window->findChildren<ChartWindow*>().size(), 1);
}

TEST_F(HeldWeekWorkplaceTest, AStoppedSearchIsChartedWithTheRowsFoundSoFar) {
    child<QAction>("mnuSearchChart")->trigger();
    ChartWindow* chart = window->findChild<ChartWindow*>(u"ChartWindow"_s);
    ASSERT_NE(chart, nullptr);
    // Esc reaches the search in the window with the commands.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* progress = child<QProgressBar>("Progress");
    bool stopped = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (progress->isVisible() && progress->value() >= 2 && !stopped) {
            stopped = true;
            QTest::keyClick(window.get(), Qt::Key_Escape);
            release();
        }
    });
    watch.start(5);
    search("Command1", "601", "650");
    watch.stop();
    waitForChart(window.get());
    ASSERT_TRUE(window->windowTitle().contains(u" - stopped at week "_s));
    int winners = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->index(row, 7).data().toString().isEmpty()) ++winners;
    }
    EXPECT_GT(winners, 0);
    EXPECT_EQ(chart->chartData().races, winners);
}

TEST_F(ChartWindowTest, WheelDragAndKeysZoomAndMoveAndADoubleClickOrHomeShowsItAll) {
    search("Command1", "601", "615");
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    ChartPlot* view = chart->plot();
    auto shownX = [&] { return view->layout().x; };
    const ChartAxis whole = shownX();
    const double wide = whole.max - whole.min;
    const ChartBox& plot = view->layout().plot;
    const QPoint middle = QPointF(plot.left + plot.width / 2, plot.top + plot.height / 2).toPoint();

    wheelOn(view, middle, 1);
    EXPECT_NEAR(shownX().max - shownX().min, wide / 1.25, wide * 0.01);
    QTest::mouseDClick(view, Qt::LeftButton, {}, middle);
    EXPECT_NEAR(shownX().max - shownX().min, wide, wide * 1e-6);

    // A dragged rectangle a quarter of the plot's width shows that much.
    const QPoint corner = middle + QPoint(static_cast<int>(plot.width / 4), 40);
    QTest::mousePress(view, Qt::LeftButton, {}, middle);
    QTest::mouseMove(view, corner);
    QTest::mouseRelease(view, Qt::LeftButton, {}, corner);
    const ChartAxis zoomed = shownX();
    EXPECT_NEAR(zoomed.max - zoomed.min, wide / 4, wide * 0.02);

    // Dragged with the right button, or moved with a key, it shows what lies
    // beside, as wide; the ticks follow.
    QTest::mousePress(view, Qt::RightButton, {}, middle);
    moveOn(view, middle + QPoint(static_cast<int>(plot.width / 8), 0));
    QTest::mouseRelease(view, Qt::RightButton, {},
                        middle + QPoint(static_cast<int>(plot.width / 8), 0));
    EXPECT_NEAR(shownX().min, zoomed.min - (zoomed.max - zoomed.min) / 8, wide * 1e-3);
    EXPECT_NEAR(shownX().max - shownX().min, zoomed.max - zoomed.min, wide * 1e-6);
    const double left = shownX().min;
    for (int i = 0; i < 3; ++i) QTest::keyClick(view, Qt::Key_Right);
    EXPECT_NEAR(shownX().min, left + 3 * (zoomed.max - zoomed.min) / 10, wide * 1e-3);
    // The ticks painted are those of the range shown.
    const ChartAxis moved = shownX();
    EXPECT_NE(moved.ticks.front().label, zoomed.ticks.front().label);
    EXPECT_EQ(paintedNow(view).labels.front(), moved.ticks.front().label);
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_NEAR(shownX().max - shownX().min, (zoomed.max - zoomed.min) * 1.25, wide * 1e-3);

    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_NEAR(shownX().min, whole.min, wide * 1e-6);
    EXPECT_NEAR(shownX().max, whole.max, wide * 1e-6);
}

TEST_F(ChartWindowTest, SaveImageWritesAPngOfTheChartsSizeOrAnSvg) {
    search("Command1", "601", "615");
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    const std::filesystem::path png = dir.path() / "chart.png";
    modals.fileNames.push_back(QString::fromStdString(png.string()));
    QTest::mouseClick(chart->findChild<QPushButton*>(u"SaveImage"_s), Qt::LeftButton);
    const QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), chart->plot()->size() * chart->devicePixelRatio());

    const std::filesystem::path svg = dir.path() / "chart.svg";
    modals.fileNames.push_back(QString::fromStdString(svg.string()));
    QTest::mouseClick(chart->findChild<QPushButton*>(u"SaveImage"_s), Qt::LeftButton);
    const testing::XmlCheck check = testing::checkXml(testing::TempDir::readFile(svg));
    EXPECT_TRUE(check.wellFormed()) << check.error;
    EXPECT_EQ(check.root, "svg");

    // A FIFO (its reading end held open, so that a window that opened it would
    // write rather than wait for good) is refused before it is opened.
    const std::filesystem::path fifo = dir.path() / "fifo.png";
    if (testing::fileSystemHasFifos() && testing::makeFifo(fifo)) {
        testing::FifoReader reader(fifo);
        ASSERT_TRUE(reader.isOpen());
        EXPECT_FALSE(chart->saveImage(QString::fromStdString(fifo.string())));
        EXPECT_EQ(reader.readWaiting(), "");
    }

    // A folder that is not there: said in a box, nothing written.
    modals.clear();
    modals.fileNames.push_back(QString::fromStdString((dir.path() / "none" / "c.png").string()));
    QTest::mouseClick(chart->findChild<QPushButton*>(u"SaveImage"_s), Qt::LeftButton);
    ASSERT_EQ(modals.seen().size(), 2u);
    EXPECT_EQ(modals.seen()[1].title, u"ERROR!!"_s);
    EXPECT_TRUE(modals.seen()[1].plainText);
}

TEST_F(ChartWindowTest, TheChartAndItsSvgFollowALightOrDarkPalette) {
    search("Command1", "601", "615");
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    ChartPlot* view = chart->plot();
    QPointF at;
    const ChartPoint* point = clearPoint(chart, at);
    ASSERT_NE(point, nullptr);
    const std::string grade = chart->chartData().series.front().name;
    ASSERT_EQ(grade, "G1");
    // The mark's middle pixel, and a corner of the background.
    auto colourAt = [&](QPointF where) {
        return view->grab().toImage().pixel(where.toPoint()) & 0xFFFFFFu;
    };
    auto svg = [&](const char* name) {
        const std::filesystem::path path = dir.path() / name;
        EXPECT_TRUE(chart->saveImage(QString::fromStdString(path.string())));
        return testing::TempDir::readFile(path);
    };
    EXPECT_EQ(colourAt(at), seriesRgb(SeriesColor::G1, false));
    const std::string light = svg("light.svg");
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::Text, Qt::white);
    chart->setPalette(dark);
    EXPECT_EQ(colourAt(at), seriesRgb(SeriesColor::G1, true));
    EXPECT_EQ(colourAt(QPointF(3, 3)), 0x101010u);
    const std::string darkSvg = svg("dark.svg");
    EXPECT_NE(darkSvg.find("fill=\"#101010\""), std::string::npos);
    EXPECT_NE(darkSvg.find("fill=\"#ff7070\""), std::string::npos);  // the dark G1
    EXPECT_EQ(light.find("fill=\"#ff7070\""), std::string::npos);
    chart->setPalette(QPalette());
    EXPECT_EQ(colourAt(at), seriesRgb(SeriesColor::G1, false));
}

TEST_F(ChartWindowTest, ASearchAfterAClickOnAPointListsItsRowsFromTheTopLeft) {
    search("Command1", "601", "1000");
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    // A point whose row lies far down the grid.
    const ChartPoint* far = nullptr;
    QPointF at;
    for (const ChartSeries& series : chart->chartData().series) {
        for (const ChartPoint& point : series.points) {
            const QPointF drawn = chart->plot()->positionOf(point);
            if (point.row > 300 && chart->plot()->pointAt(drawn) == &point) {
                far = &point;
                at = drawn;
            }
        }
    }
    ASSERT_NE(far, nullptr);
    QTest::mouseClick(chart->plot(), Qt::LeftButton, {}, at.toPoint());
    ASSERT_GT(grid->verticalScrollBar()->value(), 0);
    // The player turns back to the boxes: the grid takes the focus again when
    // the search starts.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    child<QLineEdit>("Text3")->setFocus();

    const std::string race = data.gradedRaces(601).front().name;
    search("Command4", "601", "1000", race.c_str());
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    const QModelIndex top = grid->indexAt(QPoint(grid->columnViewportPosition(1) + 2, 2));
    EXPECT_EQ(top.row(), 0);
    EXPECT_EQ(model->index(0, 0).data().toString().toStdString(), race);
}

}  // namespace
}  // namespace hoofmark::workplacetest
