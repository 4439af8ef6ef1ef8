// The grid set-up: column widths and the header row, run when the window opens and
// at the start of every search.
#pragma once

#include <array>
#include <string_view>

#include "Screen.h"

namespace hoofmark {

inline constexpr int kGridCols = 14;
inline constexpr int kGridStartRows = 2;

// Header text of each column, and its width in twips (0 for the grid's default).
struct ColumnHeading final {
    std::string_view header;
    int widthTwips;
};
extern const std::array<ColumnHeading, kGridCols> kColumnHeadings;

// Shows the progress label, sets the widths and writes the header row; leaves row 0, column 13
// selected. Neither clears the grid nor changes its number of rows.
void setUpGrid(Screen& screen);

}  // namespace hoofmark
