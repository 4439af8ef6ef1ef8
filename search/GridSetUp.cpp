// The grid set-up.
#include "GridSetUp.h"

namespace hoofmark {

const std::array<ColumnHeading, kGridCols> kColumnHeadings{{
    {"Race Name", 3600},
    {"Race ID (add a 1)", 1800},
    {"Race Gender", 1800},
    {"Race Age", 1800},
    {"Race Distance", 1800},
    {"Surface", 1800},
    {"Grade", 1800},
    {"Winner", 2400},
    {"Place", 2400},
    {"Show", 2400},
    {"Winning ID", 1800},
    {"Winning Owner", 1800},
    {"Race Purse", 1800},
    {"Winning SP", 0},
}};

void setUpGrid(Screen& screen) {
    screen.showProgress(true);
    GridStore& grid = screen.grid();
    for (int col = 0; col < kGridCols; ++col) {
        if (kColumnHeadings[col].widthTwips > 0) {
            grid.setColumnWidth(col, kColumnHeadings[col].widthTwips);
        }
    }
    // The name header keeps the grid's default alignment; the others are centred
    // at the bottom.
    grid.setCurrentRow(0);
    grid.setCurrentColumn(0);
    grid.setText(std::string(kColumnHeadings[0].header));
    for (int col = 1; col < kGridCols; ++col) {
        grid.setCurrentColumn(col);
        grid.setCellAlignment(kAlignCenterBottom);
        grid.setText(std::string(kColumnHeadings[col].header));
    }
}

}  // namespace hoofmark
