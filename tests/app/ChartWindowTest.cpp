// The chart window driven through real widgets on the offscreen platform, after
// searches against the stand-in game server on 127.0.0.1: the kind of chart each
// search draws, a point per race with a winner, following the grid, clicks and
// hovering, zoom, saving and the palette.
#include <QCategoryAxis>
#include <QImage>
#include <QLineSeries>
#include <QValueAxis>
#include <QWheelEvent>

#include "ChartFixture.h"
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
        EXPECT_EQ(chart->marksDrawn(), winners) << c.command;
        auto* note = chart->findChild<QLabel*>(u"ChartNote"_s);
        EXPECT_EQ(note->isVisible(), without > 0) << c.command;
        if (without > 0) {
            EXPECT_TRUE(note->text().contains(QString::number(without)));
        }

        const QList<QAbstractAxis*> left = chart->chart()->axes(Qt::Vertical);
        switch (c.kind) {
            case ChartKind::PurseAgainstFigure:
                // Points without a line, one series a grade, with a legend.
                for (QAbstractSeries* series : chart->chart()->series()) {
                    auto* xy = qobject_cast<QXYSeries*>(series);
                    ASSERT_NE(xy, nullptr) << c.command;
                    EXPECT_EQ(xy->pen().style(), Qt::NoPen) << c.command;
                    EXPECT_TRUE(series->name().startsWith(u'G')) << c.command;
                }
                EXPECT_TRUE(chart->chart()->legend()->isVisible());
                EXPECT_EQ(left.size(), 1);
                break;
            case ChartKind::FigureByWeek:
                // The figure a line with points, the purse a line on a second axis.
                ASSERT_EQ(chart->chart()->series().size(), 2);
                EXPECT_EQ(qobject_cast<QXYSeries*>(chart->chart()->series()[0])->pen().style(),
                          Qt::SolidLine);
                EXPECT_EQ(left.size(), 2);
                EXPECT_EQ(chart->chart()->series()[1]->attachedAxes().last()->alignment(),
                          Qt::AlignRight);
                break;
            case ChartKind::FinishByWeek: {
                ASSERT_EQ(left.size(), 1);
                auto* places = qobject_cast<QCategoryAxis*>(left.first());
                ASSERT_NE(places, nullptr);
                EXPECT_EQ(places->categoriesLabels(), (QStringList{u"1st"_s, u"2nd"_s, u"3rd"_s}));
                EXPECT_TRUE(places->isReverse());
                break;
            }
        }
    }
    EXPECT_GT(leftOut, 0);  // the weeks hold races without finishers
}

TEST_F(ChartWindowTest, AClickOnAPointSelectsItsRowAndHoveringNamesTheRace) {
    search("Command1", "601", "650");
    clickHeader(12);  // sorted by purse: the chart's rows are the rows as shown
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    QChartView* view = chart->chartView();
    QPointF at;
    const ChartPoint* point = clearPoint(chart, at);
    ASSERT_NE(point, nullptr);
    const int row = point->row;

    // The mouse moved over the point, without a button (QTest's moves reach no
    // widget on the offscreen platform).
    QToolTip::hideText();
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    const QString raceName =
        model->index(model->modelRow(row), 0).data().toString().toHtmlEscaped();
    EXPECT_TRUE(QToolTip::text().contains(raceName)) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(model->index(model->modelRow(row), 1).data().toString()));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.toPoint());
    const QModelIndex current = grid->selectionModel()->currentIndex();
    EXPECT_EQ(model->storeRow(current.row()), row);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(current.row(), {}));
    // Scrolled to it.
    const QRect shown = grid->visualRect(current);
    EXPECT_TRUE(shown.bottom() >= 0 && shown.top() < grid->viewport()->height())
        << shown.top() << " " << grid->viewport()->height();

    // A click beside every point selects nothing new.
    grid->selectionModel()->clearSelection();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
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
    const int marks = chart->marksDrawn();
    for (int col : {13, 13, 0}) {
        clickHeader(col);
        EXPECT_TRUE(inShownOrder()) << col;
        EXPECT_EQ(chart->marksDrawn(), marks);
    }
    search("Command4", "601", "650", data.gradedRaces(601).front().name.c_str());
    EXPECT_EQ(chart->chartData().kind, ChartKind::FigureByWeek);
    EXPECT_EQ(chart->marksDrawn(), winnersAndNot().first);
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
    ASSERT_TRUE(window->windowTitle().contains(u" - stopped at week "_s));
    int winners = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->index(row, 7).data().toString().isEmpty()) ++winners;
    }
    EXPECT_GT(winners, 0);
    EXPECT_EQ(chart->chartData().races, winners);
}

TEST_F(ChartWindowTest, WheelAndDragZoomAndADoubleClickShowsItAll) {
    search("Command1", "601", "615");
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    QChartView* view = chart->chartView();
    auto* x = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Horizontal).first());
    ASSERT_NE(x, nullptr);
    const double wide = x->max() - x->min();
    const QPoint middle =
        view->mapFromScene(chart->chart()->mapToScene(chart->chart()->plotArea().center()));

    QWheelEvent wheel(middle, view->viewport()->mapToGlobal(middle), {}, QPoint(0, 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_NEAR(x->max() - x->min(), wide / 1.25, wide * 0.01);

    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_NEAR(x->max() - x->min(), wide, wide * 1e-6);

    // A dragged rectangle a quarter of the plot's width shows that much.
    const double plotWidth = chart->chart()->plotArea().width();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(view->viewport(), middle + QPoint(static_cast<int>(plotWidth / 4), 40));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                        middle + QPoint(static_cast<int>(plotWidth / 4), 40));
    EXPECT_NEAR(x->max() - x->min(), wide / 4, wide * 0.02);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_NEAR(x->max() - x->min(), wide, wide * 1e-6);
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
    EXPECT_EQ(image.size(), chart->chartView()->size() * chart->devicePixelRatio());

    const std::filesystem::path svg = dir.path() / "chart.svg";
    modals.fileNames.push_back(QString::fromStdString(svg.string()));
    QTest::mouseClick(chart->findChild<QPushButton*>(u"SaveImage"_s), Qt::LeftButton);
    const testing::XmlCheck check = testing::checkXml(testing::TempDir::readFile(svg));
    EXPECT_TRUE(check.wellFormed()) << check.error;
    EXPECT_EQ(check.root, "svg");

    // A folder that is not there: said in a box, nothing written.
    modals.clear();
    modals.fileNames.push_back(QString::fromStdString((dir.path() / "none" / "c.png").string()));
    QTest::mouseClick(chart->findChild<QPushButton*>(u"SaveImage"_s), Qt::LeftButton);
    ASSERT_EQ(modals.seen().size(), 2u);
    EXPECT_EQ(modals.seen()[1].title, u"ERROR!!"_s);
    EXPECT_TRUE(modals.seen()[1].plainText);
}

TEST_F(ChartWindowTest, TheChartFollowsALightOrDarkPalette) {
    search("Command1", "601", "615");
    ChartWindow* chart = openChart();
    ASSERT_NE(chart, nullptr);
    auto firstColor = [&] {
        return qobject_cast<QXYSeries*>(chart->chart()->series().first())->color().rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(firstColor(), seriesRgb(SeriesColor::G1, false));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::Text, Qt::white);
    chart->setPalette(dark);
    EXPECT_EQ(firstColor(), seriesRgb(SeriesColor::G1, true));
    EXPECT_LT(chart->chart()->backgroundBrush().color().lightness(), 64);
    chart->setPalette(QPalette());
    EXPECT_EQ(firstColor(), seriesRgb(SeriesColor::G1, false));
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
            const QPointF drawn = chart->positionOf(point);
            if (point.row > 300 && chart->pointAt(drawn) == &point) {
                far = &point;
                at = drawn;
            }
        }
    }
    ASSERT_NE(far, nullptr);
    QTest::mouseClick(chart->chartView()->viewport(), Qt::LeftButton, {}, at.toPoint());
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
