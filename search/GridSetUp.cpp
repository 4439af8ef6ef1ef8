// The grid set-up.
#include "GridSetUp.h"

namespace hoofmark {

void setUpGrid(Screen& screen) {
    screen.showProgress(true);
    GridStore& grid = screen.grid();
    for (int col = 0; col < kGridCols; ++col) {
        const int width = gridColumn(col).widthTwips;
        if (width > 0) grid.setColumnWidth(col, width);
    }
    grid.showHeader(true);
    // The header's last cell, where writing the header leaves the cursor.
    grid.setCurrentRow(0);
    grid.setCurrentColumn(kGridCols - 1);
}

}  // namespace hoofmark
