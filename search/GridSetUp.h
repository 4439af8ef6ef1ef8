// The grid set-up: column widths and the header row, run when the window opens and
// at the start of every search.
#pragma once

#include "Columns.h"
#include "Screen.h"

namespace hoofmark {

inline constexpr int kGridStartRows = 2;

// Shows the progress label, sets the widths and writes the header row; leaves row 0, column 13
// selected. Neither clears the grid nor changes its number of rows.
void setUpGrid(Screen& screen);

}  // namespace hoofmark
