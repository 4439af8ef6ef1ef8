// An axis of a chart: its range, round ticks and their labels in the user's
// number format, and how far the window lets it be zoomed out. Standard C++ only.
#pragma once

#include <string>
#include <vector>

#include "NumberFormat.h"

namespace hoofmark {

struct ChartTick final {
    double value = 0;
    std::string label;
};

struct ChartAxis final {
    std::string title;
    double min = 0;
    double max = 1;
    int decimals = 0;       // of the tick labels
    bool reversed = false;  // larger values towards the origin (first place on top)
    // Evenly spaced from min to max; labels in the user's number format. An axis
    // with named values (1st, 2nd, 3rd) has ticks only at them.
    std::vector<ChartTick> ticks;
    bool named = false;
    bool whole = false;    // steps of whole numbers only (weeks)
    bool grouped = false;  // labels with the user's digit grouping (purses in the window)
    // The lowest and highest value drawn against it; lowest above highest when none is.
    double lowest = 1;
    double highest = 0;
};

struct ValueRange final {
    double lo = 0;
    double hi = 1;
};

// An axis from lo to hi with round steps, about `ticks` of them; whole steps only
// when `whole`. The same bounds whether the chart is drawn or written.
ChartAxis roundedAxis(std::string title, double lo, double hi, bool whole,
                      const NumberFormat& format, int ticks = 6, bool grouped = false);

// The axis as it reads while it shows lo to hi (a zoomed chart): its title and
// kind, that range, and round ticks inside it, 1, 2, 2.5 or 5 times a power of ten
// apart, about `ticks` of them. A named axis keeps the names that lie inside.
ChartAxis axisShowing(const ChartAxis& axis, double lo, double hi, const NumberFormat& format,
                      int ticks = 6);

// The most of an axis the window shows: the values drawn with a margin of a
// twentieth of their span either side, so that no mark at either end is cut, and
// not below zero for values that are not (a margin of at least a hundredth stays).
// An axis without a spread of values shows its bounds.
ValueRange wholeRange(const ChartAxis& axis);

// The part of the axis the window shows when `wanted` is asked for (a zoom, a
// scroll): no wider than the whole range and inside it, the same width where it
// can; never narrower than two weeks or a thousandth of the whole.
ValueRange keptWithin(const ChartAxis& axis, ValueRange wanted);

// A value as the chart's labels show it: with `decimals` decimals, the user's
// decimal point, and the user's digit grouping when `grouped` (never as the grid
// shows numbers otherwise).
std::string chartNumber(double value, int decimals, const NumberFormat& format,
                        bool grouped = false);

}  // namespace hoofmark
