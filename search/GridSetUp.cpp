// The grid set-up.
#include "GridSetUp.h"

namespace hoofmark {

void setUpGrid(Screen& screen) {
    screen.showProgress(true);
    GridStore& grid = screen.grid();
    grid.setCurrentRow(0);
    for (int col = 0; col < kGridCols; ++col) {
        const ColumnSpec& column = kColumns[static_cast<std::size_t>(col)];
        if (column.widthTwips > 0) grid.setColumnWidth(col, column.widthTwips);
        grid.setCurrentColumn(col);
        if (column.headerAlignment >= 0) grid.setCellAlignment(column.headerAlignment);
        grid.setText(std::string(column.caption));
    }
}

}  // namespace hoofmark
