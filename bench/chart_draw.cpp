// The chart of a large search: 22,000 graded races (a week search of most of the
// game), how long the chart takes to work out, to draw in the chart window, to
// repaint whole, zoomed in and moved sideways, to answer the mouse hovering over
// it, to be written as SVG, and to be saved as SVG from the window (its size
// too), on whatever Qt platform is running (QT_QPA_PLATFORM=offscreen without a
// display).
//
//   chart_draw [RACES] [ROUNDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <vector>

#include "ChartData.h"
#include "ChartPlot.h"
#include "ChartSvg.h"
#include "ChartWindow.h"
#include "ResultRow.h"

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int races = argc > 1 ? std::atoi(argv[1]) : 22000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

    // Rows as a week search writes them: purses by grade, figures spread about
    // their mean, a race in twenty without finishers.
    hoofmark::GridStore grid(races + 1);
    const hoofmark::NumberFormat format;
    std::mt19937 random(601);
    for (int row = 1; row <= races; ++row) {
        const int grade = static_cast<int>(random() % 3);
        const int purse = (grade == 0   ? 300 + random() % 1200
                           : grade == 1 ? 150 + random() % 350
                                        : 75 + random() % 175) *
                          1000;
        const std::string name = "Race " + std::to_string(row);
        const std::string purseText = std::to_string(purse);
        const std::string grades[] = {"G1", "G2", "G3"};
        const bool finished = random() % 20 != 0;
        std::normal_distribution<float> figure(115.0f - 5.0f * static_cast<float>(grade), 9.0f);
        const hoofmark::JoinedRace values{name,
                                          601.0101f + 0.0001f * static_cast<float>(row % 100),
                                          "Open",
                                          "3YO",
                                          "8.5",
                                          "Dirt",
                                          grades[grade],
                                          finished ? "Winner" : "",
                                          "Place",
                                          "Show",
                                          5127.0f,
                                          "Owner",
                                          purseText,
                                          figure(random),
                                          static_cast<hoofmark::Number>(601 + 7 * (row / 500))};
        hoofmark::writeResultRow(grid, row, values);
    }
    const std::vector<int> rows = hoofmark::gridRows(grid);

    hoofmark::ChartWindow window;
    window.show();
    QApplication::processEvents();
    hoofmark::ChartPlot* view = window.plot();

    std::vector<double> buildMs, drawMs, repaintMs, zoomMs, panMs, svgMs, savedMs, hoverMs;
    const QTemporaryDir scratch;
    const QString saved = scratch.filePath(QStringLiteral("chart.svg"));
    hoofmark::ChartData chart;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        clock.start();
        chart = hoofmark::buildChart(grid, rows, hoofmark::SearchKind::Week, format,
                                     hoofmark::PurseDigits::Grouped);
        buildMs.push_back(clock.nsecsElapsed() / 1e6);

        // From the rows to the chart on screen: laid out and painted.
        clock.restart();
        window.showChart(chart);
        view->repaint();
        drawMs.push_back(clock.nsecsElapsed() / 1e6);

        // A repaint alone, as after a window drawn over it.
        clock.restart();
        view->repaint();
        repaintMs.push_back(clock.nsecsElapsed() / 1e6);

        // A notch of the wheel in at the plot's middle, and a move sideways
        // with an arrow key: laid out again and painted.
        const hoofmark::ChartBox& box = view->layout().plot;
        clock.restart();
        view->zoomBy(1.25, QPointF(box.left + box.width / 2, box.top + box.height / 2));
        view->repaint();
        zoomMs.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        view->pan(QPointF(box.width / 10, 0));
        view->repaint();
        panMs.push_back(clock.nsecsElapsed() / 1e6);
        view->showAll();

        clock.restart();
        std::ostringstream svg;
        hoofmark::writeChartSvg(chart, svg);
        svgMs.push_back(clock.nsecsElapsed() / 1e6);

        // "Save Image..." as SVG: the chart as shown, written to a file.
        clock.restart();
        window.saveImage(saved);
        savedMs.push_back(clock.nsecsElapsed() / 1e6);
    }

    // The mouse across the plot: each move finds the point under it and shows or
    // hides its hover label.
    const hoofmark::ChartBox& plot = view->layout().plot;
    int hits = 0;
    std::uniform_real_distribution<double> across(plot.left, plot.right());
    std::uniform_real_distribution<double> down(plot.top, plot.bottom());
    for (int move = 0; move < 2000; ++move) {
        const QPointF at(across(random), down(random));
        QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        clock.restart();
        QApplication::sendEvent(view, &event);
        hoverMs.push_back(clock.nsecsElapsed() / 1e6);
        if (view->pointAt(at)) ++hits;
    }
    std::printf(
        "races=%d marks=%d left_out=%d rounds=%d build_ms=%.1f draw_ms=%.1f repaint_ms=%.1f "
        "repaint_max_ms=%.1f zoom_ms=%.1f pan_ms=%.1f svg_ms=%.1f saved_svg_ms=%.1f "
        "saved_svg_kb=%lld hover_median_ms=%.3f hover_max_ms=%.3f hover_hits=%d/2000\n",
        races, chart.races, chart.withoutFinishers, rounds, median(buildMs), median(drawMs),
        median(repaintMs), *std::max_element(repaintMs.begin(), repaintMs.end()), median(zoomMs),
        median(panMs), median(svgMs), median(savedMs),
        static_cast<long long>(QFileInfo(saved).size() / 1024), median(hoverMs),
        *std::max_element(hoverMs.begin(), hoverMs.end()), hits);
    return 0;
}
