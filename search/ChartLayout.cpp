// Where everything of a chart lies in a picture.
#include "ChartLayout.h"

#include <algorithm>

namespace hoofmark {

namespace {

// The plot's margins: tick labels and the value axis title on the left (and on
// the right for a second value axis), the title above, tick labels, the axis
// title, the legend and the note below.
constexpr double kPlotLeft = 80;
constexpr double kPlotTop = 56;
constexpr double kPlotRight = 30;
constexpr double kPlotRightWithSecondAxis = 80;
// Holds the tick labels (18 below), the axis title (40), the legend's baseline (66) and the note's
// (66 + 24 = 90).
constexpr double kPlotBelow = 110;
constexpr double kLegendBelowPlot = 66;
constexpr double kNoteBelowLegend = 24;
// A legend entry: a key 14 pixels wide, its name 18 pixels from the key's start,
// about 7 pixels a character, and 12 pixels to the next entry.
constexpr double kNameAfterKey = 18;
constexpr double kCharacterWidth = 7;
constexpr double kBetweenEntries = 12;

// How far value lies from min towards max: with min 0 and max 200, 50 gives 0.25. An axis without
// a span puts every value at its middle.
double share(const ChartAxis& axis, double value) {
    const double span = axis.max - axis.min;
    return span > 0 ? (value - axis.min) / span : 0.5;
}

// The names of the series the player hid, as the note says them; empty when none.
std::string hiddenNote(const ChartData& chart) {
    std::string names;
    int hidden = 0;
    for (const ChartSeries& series : chart.series) {
        if (series.shown) continue;
        names += (names.empty() ? "" : ", ") + series.name;
        ++hidden;
    }
    if (hidden == 0) return names;
    return "Hidden by you: " + names +
           (hidden == 1 ? " (its legend entry shows it again)."
                        : " (their legend entries show them again).");
}

// Lays out the plot and the legend for both layOutChart overloads, leaving the axes to them; the
// plot is never under one pixel either way, so valueAtX and valueAtY never divide by zero, e.g.
// 640 by 400 with a second axis gives a plot 480 (640 - 80 - 80) wide and 234 (400 - 56 - 110)
// high.
ChartLayout framed(const ChartData& chart, int width, int height) {
    ChartLayout layout;
    layout.width = width;
    layout.height = height;
    const double right = chart.y2 ? kPlotRightWithSecondAxis : kPlotRight;
    layout.plot = {kPlotLeft, kPlotTop, std::max(1.0, width - kPlotLeft - right),
                   std::max(1.0, height - kPlotTop - kPlotBelow)};
    layout.empty = chart.races == 0;
    layout.legendBaseline = layout.plot.bottom() + kLegendBelowPlot;
    layout.noteBaseline = layout.legendBaseline + kNoteBelowLegend;
    layout.note = chart.note();
    const std::string hidden = hiddenNote(chart);
    if (!hidden.empty()) layout.note += (layout.note.empty() ? "" : " ") + hidden;
    // Entries follow one another in a single row from the plot's left edge, in series order, so an
    // entry's index matches its series.
    double x = layout.plot.left;
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        const double name = kCharacterWidth * static_cast<double>(chart.series[s].name.size());
        LegendEntry entry;
        entry.series = s;
        entry.x = x;
        entry.nameX = x + kNameAfterKey;
        // Two pixels before the key and two after the name, from 14 above the baseline to 5 below
        // it.
        entry.box = {x - 2, layout.legendBaseline - 14, kNameAfterKey + name + 4, 19};
        layout.legend.push_back(entry);
        // A series named "Purse" takes 5 × 7 = 35 pixels, so the next entry starts 18 + 12 + 35 =
        // 65 pixels further on.
        x += kNameAfterKey + kBetweenEntries + name;
    }
    return layout;
}

}  // namespace

ChartRanges wholeRanges(const ChartData& chart) {
    ChartRanges ranges;
    ranges.x = wholeRange(chart.x);
    ranges.y = wholeRange(chart.y);
    if (chart.y2) ranges.y2 = wholeRange(*chart.y2);
    return ranges;
}

double ChartLayout::atX(double value) const {
    const double s = share(x, value);
    return plot.left + (x.reversed ? 1 - s : s) * plot.width;
}

double ChartLayout::atY(const ChartAxis& axis, double value) const {
    const double s = share(axis, value);
    // Pixels grow downwards, so an axis that is not reversed puts larger values higher. On the
    // reversed finish axis (0.5 to 3.5), 1st has a share of 1/6 and lies a sixth of the way down.
    return plot.top + (axis.reversed ? s : 1 - s) * plot.height;
}

// The inverse of atX: a pixel back to a value, with the same flip when the axis is reversed.
double ChartLayout::valueAtX(double at) const {
    double s = (at - plot.left) / plot.width;
    if (x.reversed) s = 1 - s;
    return x.min + s * (x.max - x.min);
}

double ChartLayout::valueAtY(const ChartAxis& axis, double at) const {
    double s = (at - plot.top) / plot.height;
    if (!axis.reversed) s = 1 - s;
    return axis.min + s * (axis.max - axis.min);
}

const ChartAxis& ChartLayout::yOf(const ChartSeries& series) const {
    // A right-axis series falls back to the first value axis when the layout has no second one.
    return series.rightAxis && y2 ? *y2 : y;
}

bool ChartLayout::reachesOutside(const ChartData& chart) const {
    auto inside = [](const ChartAxis& axis, double value) {
        // A tolerance relative to the axis's span, so values on a bound count as inside despite
        // rounding.
        const double slack = (axis.max - axis.min) * 1e-9;
        return value >= axis.min - slack && value <= axis.max + slack;
    };
    for (const ChartSeries& series : chart.series) {
        if (!series.shown) continue;
        const ChartAxis& axis = yOf(series);
        for (const ChartPoint& point : series.points) {
            if (!inside(x, point.x) || !inside(axis, point.y)) return true;
        }
    }
    return false;
}

ChartLayout layOutChart(const ChartData& chart, int width, int height) {
    ChartLayout layout = framed(chart, width, height);
    layout.x = chart.x;
    layout.y = chart.y;
    layout.y2 = chart.y2;
    return layout;
}

ChartLayout layOutChart(const ChartData& chart, int width, int height, const ChartRanges& shown) {
    ChartLayout layout = framed(chart, width, height);
    // Ticks are worked out anew for the range shown, about six of them; a named axis keeps only
    // the names that lie inside it.
    layout.x = axisShowing(chart.x, shown.x.lo, shown.x.hi, chart.numbers);
    layout.y = axisShowing(chart.y, shown.y.lo, shown.y.hi, chart.numbers);
    if (chart.y2) layout.y2 = axisShowing(*chart.y2, shown.y2.lo, shown.y2.hi, chart.numbers);
    return layout;
}

}  // namespace hoofmark
