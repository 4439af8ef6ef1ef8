// The chart window's tests: the main window on the stand-in game server with its
// chart opened, or a chart window of its own fed rows made in the test.
#pragma once

#include <QLabel>
#include <QWheelEvent>

#include "ChartPlot.h"
#include "ChartWait.h"
#include "ChartWindow.h"
#include "ResultRow.h"
#include "WorkplaceFixture.h"

namespace hoofmark::workplacetest {

// The mouse moved to `at` without a button (QTest's moves reach no widget on the
// offscreen platform), and the wheel turned there.
inline void moveOn(QWidget* widget, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}
inline void wheelOn(QWidget* widget, QPoint where, int notches) {
    QWheelEvent event(where, widget->mapToGlobal(where), {}, QPoint(0, 120 * notches), Qt::NoButton,
                      {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// What the plot paints, painted now.
inline const PaintedChart& paintedNow(ChartPlot* plot) {
    plot->repaint();
    return plot->painted();
}

class ChartWindowTest : public WorkplaceTest {
  protected:
    // A search, and its chart when the chart window is open.
    void search(const char* command, const char* first, const char* last, const char* term = "") {
        WorkplaceTest::search(command, first, last, term);
        waitForChart(window.get());
    }
    ChartWindow* openChart() {
        child<QAction>("mnuSearchChart")->trigger();
        auto* chart = window->findChild<ChartWindow*>(u"ChartWindow"_s);
        EXPECT_NE(chart, nullptr);
        if (chart) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(chart));
        }
        return chart;
    }
    // Listed rows with a winner, and those without.
    std::pair<int, int> winnersAndNot() const {
        int winners = 0;
        int without = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString().isEmpty()) continue;
            (model->index(row, 7).data().toString().isEmpty() ? without : winners) += 1;
        }
        return {winners, without};
    }
    // A point of the chart that nothing else covers, and where it is drawn.
    static const ChartPoint* clearPoint(ChartWindow* chart, QPointF& at) {
        for (const ChartSeries& series : chart->chartData().series) {
            for (const ChartPoint& point : series.points) {
                at = chart->plot()->positionOf(point);
                if (chart->plot()->pointAt(at) == &point) return &point;
            }
        }
        return nullptr;
    }
};

// A listed race: its grade, purse, winning figure and week; the horse a horse
// search marks (1 the winner, 2 the place, 3 the show; 0 none).
struct Listed final {
    std::string grade;
    long long purse;
    float figure;
    int week;
    int marked = 0;
};

// The rows a search would list, one a race.
inline GridStore listedRows(const std::vector<Listed>& races, const NumberFormat& format) {
    GridStore grid(static_cast<int>(races.size()) + 1);
    grid.setNumberFormat(format);
    for (std::size_t i = 0; i < races.size(); ++i) {
        const Listed& r = races[i];
        const JoinedRace race{"Race " + std::to_string(i + 1),
                              static_cast<Number>(r.week) + 0.0101f,
                              "Open",
                              "3YO",
                              "8",
                              "Dirt",
                              r.grade,
                              "Winner",
                              "Place",
                              "Show",
                              5127.0f,
                              "Owner",
                              std::to_string(r.purse),
                              r.figure,
                              static_cast<Number>(r.week)};
        const std::string horse = r.marked > 0 ? race.horse(r.marked) : std::string();
        writeResultRow(grid, static_cast<int>(i) + 1, race, r.marked > 0 ? &horse : nullptr);
    }
    return grid;
}

// Races of a week search: purses from 75,000 to 1,500,000 and figures from 60 to
// 125.9, the ends included, spread between.
inline std::vector<Listed> weekRaces() {
    std::vector<Listed> races{{"G1", 1500000, 60.0f, 601}, {"G3", 75000, 125.9f, 601}};
    const char* grades[] = {"G1", "G2", "G3"};
    for (int i = 0; i < 150; ++i) {
        races.push_back({grades[i % 3], 75000 + (i * 7919LL % 1425) * 1000,
                         60.0f + static_cast<float>(i * 37 % 65) + 0.1f * static_cast<float>(i % 9),
                         601});
    }
    return races;
}

// A chart window of its own, fed the chart of rows made in the test.
class ChartOfRowsTest : public ::testing::Test {
  protected:
    ChartOfRowsTest() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void show(const std::vector<Listed>& races, SearchKind kind = SearchKind::Week,
              const NumberFormat& format = {}) {
        rows = listedRows(races, format);
        window.showChart(buildChart(rows, gridRows(rows), kind, format, PurseDigits::Grouped));
        // Laid out with the new axes' labels, the old axes' items gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    ChartPlot* plot() const { return window.plot(); }
    const ChartLayout& layout() const { return plot()->layout(); }
    // The axes as shown: range and ticks.
    const ChartAxis& x() const { return layout().x; }
    const ChartAxis& y() const { return layout().y; }
    // Where a value pair lies on the plot.
    QPoint at(double atX, double atY) const {
        return QPointF(layout().atX(atX), layout().atY(layout().y, atY)).toPoint();
    }
    void wheel(QPoint where, int notches) { wheelOn(plot(), where, notches); }
    // The hover label after the mouse came to rest on the point's mark.
    QString hoverOver(const ChartPoint& point) {
        moveOn(plot(), plot()->positionOf(point));
        QLabel* label = plot()->hoverLabel();
        return label->isVisible() ? label->text() : QString();
    }

    GridStore rows{1};
    ChartWindow window;
    testing::TempDir dir;
};

}  // namespace hoofmark::workplacetest
