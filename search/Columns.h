// The fourteen columns of the results grid, in one table: caption, width,
// alignment, the text of a row's cell and what the column sorts by. Nothing else
// names a column.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ListedRace.h"
#include "NumberFormat.h"

namespace hoofmark {

enum class Column : int {
    RaceName,
    RaceId,
    RaceGender,
    RaceAge,
    RaceDistance,
    Surface,
    Grade,
    Winner,
    Place,
    Show,
    WinningId,
    WinningOwner,
    RacePurse,
    WinningSpeed,
};

inline constexpr int kGridCols = 14;

constexpr int columnIndex(Column column) { return static_cast<int>(column); }

// The grid's first column, fixed: drawn like the header, and it stays put when the
// grid scrolls sideways.
inline constexpr Column kFixedColumn = Column::RaceName;

struct GridColumn final {
    std::string_view caption;
    int widthTwips;       // 0: the grid's default
    int cellAlignment;    // -1: the grid's general alignment (text left, numbers right)
    int headerAlignment;  // -1: the grid's own
    int finish;           // 1 to 3: the winner, place or show, which a horse search may mark
    // The cell's text.
    std::string (*text)(const ListedRace& race, const NumberFormat& format);
    // The value it sorts by: numbers by value before other text, which sorts by
    // its text without regard to case; a race ID by the week it names, a distance
    // by its furlongs. None for text that is not a number.
    std::optional<double> (*sortValue)(const ListedRace& race, const NumberFormat& format);
};

extern const std::array<GridColumn, kGridCols> kColumns;

inline const GridColumn& gridColumn(Column column) {
    return kColumns[static_cast<std::size_t>(columnIndex(column))];
}
inline const GridColumn& gridColumn(int column) {
    return kColumns[static_cast<std::size_t>(column)];
}

}  // namespace hoofmark
