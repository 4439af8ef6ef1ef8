// Where everything of a chart lies in a picture of a given size: the plot, the
// axes as they are shown (range and round ticks), the titles, the legend and the
// note under it. The window paints this layout and writes it as SVG, and the
// command line writes it as SVG, so what is saved is what is shown. Standard C++
// only; sizes and positions in pixels, text 12 pixels high (the title 16).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ChartAxis.h"
#include "ChartData.h"

namespace hoofmark {

struct ChartBox final {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    // Whether (x, y) lies inside, or within `slack` pixels of it.
    bool contains(double x, double y, double slack = 0) const {
        return x >= left - slack && x <= right() + slack && y >= top - slack &&
               y <= bottom() + slack;
    }
};

// Where text lies about the plot, in pixels: the title's baseline from the top,
// the tick labels' baselines below the plot or their distance beside it (value
// ticks a little below their tick), the axis titles' baseline below the plot and
// the value axis titles' centres from the picture's sides.
inline constexpr double kChartTitleBaseline = 30;
inline constexpr double kTickLabelBelowPlot = 18;
inline constexpr double kTickLabelBesidePlot = 8;
inline constexpr double kTickLabelDown = 4;
inline constexpr double kAxisTitleBelowPlot = 40;
inline constexpr double kAxisTitleBesidePicture = 22;
inline constexpr double kSecondAxisTitleBesidePicture = 18;

// The part of each axis shown: the whole chart, or a zoom.
struct ChartRanges final {
    ValueRange x;
    ValueRange y;
    ValueRange y2;  // of the second value axis, when the chart has one
};

// Each axis's whole range, as the window first shows it (ChartAxis.h: wholeRange).
ChartRanges wholeRanges(const ChartData& chart);

// A legend entry: its key (a mark or a dashed line) and its name after it.
struct LegendEntry final {
    std::size_t series = 0;  // the chart's series it stands for
    double x = 0;            // where its key starts
    double nameX = 0;        // where its name starts
    ChartBox box;            // key and name: a click there hides or shows the series
};

struct ChartLayout final {
    int width = 0;
    int height = 0;
    ChartBox plot;
    // The axes as shown: the range drawn and its ticks.
    ChartAxis x;
    ChartAxis y;
    std::optional<ChartAxis> y2;
    bool empty = false;  // no race to draw: said in the middle, no axes
    std::vector<LegendEntry> legend;
    double legendBaseline = 0;
    // What the chart leaves out, and the series the player hid; empty when none.
    std::string note;
    double noteBaseline = 0;

    // Where a value lies across or down the picture.
    double atX(double value) const;
    double atY(const ChartAxis& axis, double value) const;
    // The value at a place across or down the picture.
    double valueAtX(double x) const;
    double valueAtY(const ChartAxis& axis, double y) const;
    // The value axis a series is measured on.
    const ChartAxis& yOf(const ChartSeries& series) const;
    // Whether a mark centred on (x, y) is drawn: its centre on the plot, with half
    // a pixel of slack for rounding. Drawn whole, over the plot's edge if it must.
    bool marks(double across, double down) const { return plot.contains(across, down, 0.5); }
    // Whether a shown series reaches outside the plot, so that lines are clipped.
    bool reachesOutside(const ChartData& chart) const;
};

// The layout with the axes as `chart` holds them (the command line's chart).
ChartLayout layOutChart(const ChartData& chart, int width, int height);
// The layout showing `shown` of each axis, with round ticks inside it (the window).
ChartLayout layOutChart(const ChartData& chart, int width, int height, const ChartRanges& shown);

}  // namespace hoofmark
