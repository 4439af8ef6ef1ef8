// What a chart of the listed rows holds: its kind, titles, axes and series of
// points, each point knowing its grid row. Worked out here once from the races
// the grid lists; the window draws it with Qt Charts and the
// command line writes it as SVG (ChartSvg.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GridStore.h"
#include "NumberFormat.h"
#include "SearchCatalog.h"

namespace hoofmark {

enum class MarkerShape { Circle, Square, Triangle, Diamond };

// Series colours, one a grade and one for the purse line, in a light and a dark
// variant so that the chart reads on either background.
enum class SeriesColor { G1, G2, G3, OtherGrade, Purse };
std::uint32_t seriesRgb(SeriesColor color, bool dark);  // 0xRRGGBB

struct ChartPoint final {
    double x = 0;
    double y = 0;
    int row = 0;       // the grid row it stands for
    std::string text;  // what hovering it shows: race, race ID, week and values
};

struct ChartSeries final {
    std::string name;  // as the legend shows it
    SeriesColor color = SeriesColor::OtherGrade;
    MarkerShape marker = MarkerShape::Circle;
    bool markers = true;     // a mark on each point (one per race); else a bare line
    bool line = false;       // the points joined, in order of x
    bool rightAxis = false;  // measured on the second value axis
    std::vector<ChartPoint> points;
};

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
};

struct ChartData final {
    ChartKind kind = ChartKind::PurseAgainstFigure;
    std::string title;
    ChartAxis x;
    ChartAxis y;
    std::optional<ChartAxis> y2;  // the purse of a race-name chart
    std::vector<ChartSeries> series;
    int races = 0;             // races drawn, one mark each
    int withoutFinishers = 0;  // listed races left out: no winner
    int unreadable = 0;        // listed races left out: a value that is not a number
    // What the chart says under it about the races it leaves out; empty when none.
    std::string note() const;
};

// The grid rows after the header, in grid order (the command line's order).
std::vector<int> gridRows(const GridStore& grid);

// The chart of `rows`, grid rows in the order listed. Rows without text are
// passed over; rows without a winner are counted and left out.
ChartData buildChart(const GridStore& grid, const std::vector<int>& rows, SearchKind search,
                     const NumberFormat& format);

// An axis from lo to hi with round steps, about `ticks` of them; whole steps only
// when `whole`. The same bounds whether the chart is drawn or written.
ChartAxis roundedAxis(std::string title, double lo, double hi, bool whole,
                      const NumberFormat& format, int ticks = 6);

// A value as the chart's labels show it: with `decimals` decimals and the user's
// decimal point, never grouped (as the grid's cells are).
std::string chartNumber(double value, int decimals, const NumberFormat& format);

}  // namespace hoofmark
