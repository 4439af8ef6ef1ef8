// An axis of a chart: range, round ticks and labels.
#include "ChartAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace hoofmark {

namespace {

// A round step between ticks for a span shown with about `ticks` of them: 1, 2,
// 2.5 or 5 times a power of ten. `AtLeast` takes the first round step no
// narrower than the span over ticks - 1 (an axis rounded out to its steps);
// `Nearest` the round step nearest it (ticks inside a range zoomed to). Whole
// steps only when `whole`. With the decimals its labels need.
enum class Rounding { AtLeast, Nearest };
struct TickStep final {
    double step = 1;
    int decimals = 0;
};
TickStep roundStep(double span, bool whole, int ticks, Rounding rounding) {
    const double rough = span / std::max(ticks - 1, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double fraction = rough / magnitude;
    double factor = 10;
    double nearest = std::numeric_limits<double>::infinity();
    for (double nice : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // Steps of 2.5 are whole only from 25 on.
        if (nice == 2.5 && whole && magnitude < 10) continue;
        if (rounding == Rounding::AtLeast) {
            if (fraction <= nice + 1e-9) {
                factor = nice;
                break;
            }
            continue;
        }
        const double off = std::fabs(std::log(nice / fraction));
        if (off < nearest) {
            nearest = off;
            factor = nice;
        }
    }
    TickStep tick;
    tick.step = factor * magnitude;
    if (whole) tick.step = std::max(1.0, std::round(tick.step));
    while (tick.decimals < 6) {
        const double scaled = tick.step * std::pow(10.0, tick.decimals);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6) break;
        ++tick.decimals;
    }
    return tick;
}

}  // namespace

std::string chartNumber(double value, int decimals, const NumberFormat& format, bool grouped) {
    decimals = std::clamp(decimals, 0, 9);
    // No "-0.0" for a value that rounds to nothing.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string out;
    const char* digits = buffer + (*buffer == '-' ? 1 : 0);
    std::size_t wholeDigits = 0;
    while (digits[wholeDigits] >= '0' && digits[wholeDigits] <= '9') ++wholeDigits;
    for (const char* c = buffer; *c; ++c) {
        if (*c == '-') {
            out += format.negativeSign;
        } else if (*c == '.') {
            out += format.decimalPoint;
        } else {
            out += *c;
            // The separator between groups of three whole digits.
            const auto left = static_cast<std::ptrdiff_t>(wholeDigits) - (c - digits) - 1;
            if (grouped && c >= digits && left > 0 && left % 3 == 0) out += format.groupSeparator;
        }
    }
    return out;
}

ChartAxis roundedAxis(std::string title, double lo, double hi, bool whole,
                      const NumberFormat& format, int ticks, bool grouped) {
    ChartAxis axis;
    axis.title = std::move(title);
    axis.whole = whole;
    axis.grouped = grouped;
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) {
        lo = 0;
        hi = 1;
    }
    if (hi - lo < 1e-9 * std::max(1.0, std::fabs(hi))) {
        // One value: a little room either side of it.
        const double pad = whole ? 1.0 : std::max(0.5, std::fabs(lo) * 0.05);
        lo -= pad;
        hi += pad;
    }
    const TickStep tick = roundStep(hi - lo, whole, ticks, Rounding::AtLeast);
    const double step = tick.step;
    axis.min = std::floor(lo / step + 1e-9) * step;
    axis.max = std::ceil(hi / step - 1e-9) * step;
    axis.decimals = tick.decimals;
    const int steps = static_cast<int>(std::lround((axis.max - axis.min) / step));
    for (int i = 0; i <= steps; ++i) {
        const double value = axis.min + step * i;
        axis.ticks.push_back({value, chartNumber(value, axis.decimals, format, grouped)});
    }
    return axis;
}

ChartAxis axisShowing(const ChartAxis& axis, double lo, double hi, const NumberFormat& format,
                      int ticks) {
    ChartAxis shown = axis;
    shown.min = lo;
    shown.max = hi;
    shown.ticks.clear();
    const double slack = (hi - lo) * 1e-9;
    if (axis.named) {
        for (const ChartTick& tick : axis.ticks) {
            if (tick.value >= lo - slack && tick.value <= hi + slack) shown.ticks.push_back(tick);
        }
        return shown;
    }
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return shown;
    const TickStep tick = roundStep(hi - lo, axis.whole, ticks, Rounding::Nearest);
    shown.decimals = tick.decimals;
    // Ticks at whole multiples of the step, counted rather than summed, so that
    // no rounding error creeps into a label.
    const double first = std::ceil((lo - slack) / tick.step);
    const double last = std::floor((hi + slack) / tick.step);
    for (double k = first; k <= last; ++k) {
        const double value = k * tick.step;
        shown.ticks.push_back({value, chartNumber(value, tick.decimals, format, axis.grouped)});
    }
    return shown;
}

ValueRange wholeRange(const ChartAxis& axis) {
    const double span = axis.highest - axis.lowest;
    if (axis.named || !(span > 0) || !std::isfinite(span)) return {axis.min, axis.max};
    const double margin = span * 0.05;
    double below = margin;
    if (axis.lowest >= 0) below = std::clamp(axis.lowest, span * 0.01, margin);
    return {axis.lowest - below, axis.highest + margin};
}

ValueRange keptWithin(const ChartAxis& axis, ValueRange wanted) {
    const ValueRange limit = wholeRange(axis);
    const double full = limit.hi - limit.lo;
    if (!std::isfinite(wanted.lo) || !std::isfinite(wanted.hi) || !(full > 0)) return limit;
    const double smallest = axis.whole ? std::min(2.0, full) : full / 1000;
    double lo = wanted.lo;
    double hi = wanted.hi;
    if (!(hi - lo >= smallest)) {
        const double centre = (lo + hi) / 2;
        lo = centre - smallest / 2;
        hi = centre + smallest / 2;
    }
    if (hi - lo >= full) return limit;
    // Moved back inside, its width kept.
    if (lo < limit.lo) {
        hi += limit.lo - lo;
        lo = limit.lo;
    }
    if (hi > limit.hi) {
        lo -= hi - limit.hi;
        hi = limit.hi;
    }
    return {lo, hi};
}

}  // namespace hoofmark
