// What a chart of the listed rows holds: its kind, titles, axes and series of
// points, each point knowing its grid row. Worked out here once from the races
// the grid lists; the window paints it (ChartLayout.h) and the
// command line writes it as SVG (ChartSvg.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChartAxis.h"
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
    bool shown = true;       // false: hidden from the plot, its legend entry dimmed
    std::vector<ChartPoint> points;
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
    NumberFormat numbers;      // the format of its labels, for ticks made later alike
    // What the chart says under it about the races it leaves out; empty when none.
    std::string note() const;
};

// The grid rows after the header, in grid order (the command line's order).
std::vector<int> gridRows(const GridStore& grid);

// How the purses of a chart read: as the grid lists them, or with the user's
// digit grouping (the window's axis and hover labels: 1,500,000).
enum class PurseDigits { AsListed, Grouped };

// The chart of `rows`, grid rows in the order listed. Rows without text are
// passed over; rows without a winner are counted and left out.
ChartData buildChart(const GridStore& grid, const std::vector<int>& rows, SearchKind search,
                     const NumberFormat& format, PurseDigits purses = PurseDigits::AsListed);

}  // namespace hoofmark
