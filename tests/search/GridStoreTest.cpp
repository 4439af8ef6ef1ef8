// The grid store: cell formats belong to one cell, Clear keeps the rows.
#include <gtest/gtest.h>

#include "ExpectedColumns.h"
#include "GridSetUp.h"
#include "GridStore.h"

namespace hoofmark {
namespace {

TEST(GridStoreTest, AlignmentAndFormatsBelongToTheSelectedCellOnly) {
    GridStore grid(3, 4);
    grid.setCurrentRow(1);
    grid.setCurrentColumn(2);
    grid.setCellAlignment(kAlignCenterBottom);
    grid.setCellForeColor(0xFF0000);
    grid.setCellFontBold(true);
    grid.setText("Seabiscuit");
    EXPECT_EQ(grid.cell(1, 2).alignment, kAlignCenterBottom);
    EXPECT_EQ(grid.cell(1, 2).foreColor, 0xFF0000);
    EXPECT_TRUE(grid.cell(1, 2).bold);
    for (auto [row, col] : {std::pair{1, 1}, {1, 3}, {0, 2}, {2, 2}}) {
        EXPECT_EQ(grid.cell(row, col).alignment, kDefaultAlignment);
        EXPECT_EQ(grid.cell(row, col).foreColor, kDefaultColor);
        EXPECT_FALSE(grid.cell(row, col).bold);
        EXPECT_EQ(grid.cell(row, col).text, "");
    }
    grid.setCurrentColumn(1);
    EXPECT_EQ(grid.text(), "");
    grid.setCurrentColumn(2);
    EXPECT_EQ(grid.text(), "Seabiscuit");
}

TEST(GridStoreTest, ClearKeepsRowsAndDropsTextsAndFormats) {
    GridStore grid(2, 14);
    grid.setRowCount(1003);
    grid.setCurrentRow(1002);
    grid.setCurrentColumn(13);
    grid.setText("98.0");
    grid.setCellAlignment(kAlignLeftCenter);
    grid.setCellFontBold(true);
    grid.setCellForeColor(0x0000FF);
    grid.setColumnWidth(13, 500);
    grid.clear();
    EXPECT_EQ(grid.rowCount(), 1003);
    EXPECT_EQ(grid.columnCount(), 14);
    EXPECT_EQ(grid.cell(1002, 13).text, "");
    EXPECT_EQ(grid.cell(1002, 13).alignment, kDefaultAlignment);
    EXPECT_FALSE(grid.cell(1002, 13).bold);
    EXPECT_EQ(grid.cell(1002, 13).foreColor, kDefaultColor);
    EXPECT_EQ(grid.columnWidth(13), 500);  // widths are not cell formats
}

TEST(GridStoreTest, RowsShrinkAndGrowEmptyAndSelectionStaysInside) {
    GridStore grid(5, 2);
    grid.setCurrentRow(4);
    grid.setText("x");
    grid.setRowCount(3);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.selectionEndRow(), 2);
    grid.setRowCount(5);
    EXPECT_EQ(grid.cell(4, 0).text, "");
    grid.setCurrentRow(1);
    grid.setSelectionEndRow(3);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.selectionEndRow(), 3);
    EXPECT_THROW(grid.setCurrentRow(5), std::out_of_range);
    EXPECT_THROW(grid.setCurrentColumn(2), std::out_of_range);
    EXPECT_THROW(grid.setRowCount(0), std::out_of_range);
    EXPECT_THROW(grid.setCellAlignment(10), std::out_of_range);
}

// A screen that only holds the grid and the label's visibility.
class GridOnlyScreen final : public Screen {
  public:
    std::string firstWeek() const override { return {}; }
    std::string lastWeek() const override { return {}; }
    std::string term() const override { return {}; }
    void setProgressCaption(const std::string&) override {}
    void showProgress(bool visible) override { labelVisible = visible; }
    void showMessage(const std::string&, const std::string&) override {}
    std::optional<std::string> askText(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    GridStore& grid() override { return store; }

    GridStore store{kGridStartRows, kGridCols};
    bool labelVisible = false;
};

TEST(GridSetUpTest, HeaderRowWidthsAndAlignments) {
    GridOnlyScreen screen;
    screen.store.setRowCount(7);
    setUpGrid(screen);
    EXPECT_TRUE(screen.labelVisible);
    EXPECT_EQ(screen.store.rowCount(), 7);  // the set-up never changes the row count
    for (int col = 0; col < kGridCols; ++col) {
        EXPECT_EQ(screen.store.cell(0, col).text, testing::kExpectedHeaders[col]) << col;
        EXPECT_EQ(screen.store.columnWidth(col), testing::kExpectedWidthsTwips[col]) << col;
        EXPECT_EQ(screen.store.cell(0, col).alignment,
                  col == 0 ? kDefaultAlignment : kAlignCenterBottom)
            << col;
        EXPECT_EQ(screen.store.cell(1, col).text, "") << col;
    }
    EXPECT_EQ(screen.store.currentRow(), 0);
    EXPECT_EQ(screen.store.currentColumn(), 13);
    // The selection stays under the header, on a row no search has written yet.
    EXPECT_EQ(screen.store.selectionEndRow(), 1);
}

TEST(GridStoreTest, TheSelectionNeverLiesInTheHeaderRow) {
    GridStore grid(2, 14);
    EXPECT_EQ(grid.selectionEndRow(), 1);
    grid.setCurrentRow(0);
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.selectionEndRow(), 1);
    grid.setRowCount(1000);
    grid.setCurrentRow(999);
    EXPECT_EQ(grid.selectionEndRow(), 999);
    grid.setRowCount(1);  // only the header is left
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.selectionEndRow(), 0);
}

}  // namespace
}  // namespace hoofmark
