// The fourteen columns of the results grid, in one table: caption, width,
// alignment, the text of a row's cell and what the column sorts by. Nothing else
// names a column.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "NumberFormat.h"
#include "ResultRow.h"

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

// What a column sorts by when its header is clicked: numbers by value before
// other text, which sorts without regard to case; a race ID by the week it names;
// a distance by its furlongs.
enum class SortBy { Value, RaceId, Distance };

struct ColumnSpec final {
    std::string_view caption;
    int widthTwips;       // 0: the grid's default
    int cellAlignment;    // -1: the grid's general alignment (text left, numbers right)
    int headerAlignment;  // -1: the grid's own
    SortBy sortBy;
    bool horse;  // a placed horse: the horse a search marks shows red and bold here
    // The cell's text for a row of the given week.
    std::string (*text)(const ResultRow& row, Number week, const NumberFormat& format);
};

extern const std::array<ColumnSpec, kGridCols> kColumns;

inline const ColumnSpec& columnSpec(Column column) {
    return kColumns[static_cast<std::size_t>(columnIndex(column))];
}

}  // namespace hoofmark
