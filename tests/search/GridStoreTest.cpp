// The grid store: cell formats belong to one cell, Clear keeps the rows.
#include <gtest/gtest.h>

#include "Columns.h"
#include "ExpectedColumns.h"
#include "GridStore.h"

namespace hoofmark {
namespace {

TEST(GridStoreTest, AlignmentAndFormatsBelongToTheSelectedCellOnly) {
    GridStore grid(3, 4);
    grid.setRow(1);
    grid.setCol(2);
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
    grid.setCol(1);
    EXPECT_EQ(grid.Text(), "");
    grid.setCol(2);
    EXPECT_EQ(grid.Text(), "Seabiscuit");
}

TEST(GridStoreTest, ClearKeepsRowsAndDropsTextsAndFormats) {
    GridStore grid(2, 14);
    grid.setRows(1003);
    grid.setRow(1002);
    grid.setCol(13);
    grid.setText("98.0");
    grid.setCellAlignment(kAlignLeftCenter);
    grid.setCellFontBold(true);
    grid.setCellForeColor(0x0000FF);
    grid.setColWidth(13, 500);
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 1003);
    EXPECT_EQ(grid.Cols(), 14);
    EXPECT_EQ(grid.cell(1002, 13).text, "");
    EXPECT_EQ(grid.cell(1002, 13).alignment, kDefaultAlignment);
    EXPECT_FALSE(grid.cell(1002, 13).bold);
    EXPECT_EQ(grid.cell(1002, 13).foreColor, kDefaultColor);
    EXPECT_EQ(grid.ColWidth(13), 500);  // widths are not cell formats
}

TEST(GridStoreTest, RowsShrinkAndGrowEmptyAndSelectionStaysInside) {
    GridStore grid(5, 2);
    grid.setRow(4);
    grid.setText("x");
    grid.setRows(3);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.RowSel(), 2);
    grid.setRows(5);
    EXPECT_EQ(grid.cell(4, 0).text, "");
    grid.setRow(1);
    grid.setRowSel(3);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_THROW(grid.setRow(5), std::out_of_range);
    EXPECT_THROW(grid.setCol(2), std::out_of_range);
    EXPECT_THROW(grid.setRows(0), std::out_of_range);
    EXPECT_THROW(grid.setCellAlignment(10), std::out_of_range);
}

// A screen that only holds the grid and the label's visibility.
class GridOnlyScreen final : public Screen {
  public:
    std::string text1() const override { return {}; }
    std::string text2() const override { return {}; }
    std::string text3() const override { return {}; }
    void setProgressCaption(const std::string&) override {}
    void setProgressVisible(bool visible) override { labelVisible = visible; }
    void showMessage(const std::string&, const std::string&) override {}
    std::optional<std::string> askText(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    GridStore& grid() override { return store; }

    GridStore store{kGridStartRows, kGridCols};
    bool labelVisible = false;
};

TEST(ColumnsTest, HeaderRowWidthsAndAlignments) {
    GridOnlyScreen screen;
    screen.store.setRows(7);
    Columns(screen);
    EXPECT_TRUE(screen.labelVisible);
    EXPECT_EQ(screen.store.Rows(), 7);  // Columns never changes the row count
    for (int col = 0; col < kGridCols; ++col) {
        EXPECT_EQ(screen.store.cell(0, col).text, testing::kExpectedHeaders[col]) << col;
        EXPECT_EQ(screen.store.ColWidth(col), testing::kExpectedWidthsTwips[col]) << col;
        EXPECT_EQ(screen.store.cell(0, col).alignment,
                  col == 0 ? kDefaultAlignment : kAlignCenterBottom)
            << col;
        EXPECT_EQ(screen.store.cell(1, col).text, "") << col;
    }
    EXPECT_EQ(screen.store.Row(), 0);
    EXPECT_EQ(screen.store.Col(), 13);
    // The selection stays under the header, on a row no search has written yet.
    EXPECT_EQ(screen.store.RowSel(), 1);
}

TEST(GridStoreTest, TheSelectionNeverLiesInTheHeaderRow) {
    GridStore grid(2, 14);
    EXPECT_EQ(grid.RowSel(), 1);
    grid.setRow(0);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.RowSel(), 1);
    grid.setRows(1000);
    grid.setRow(999);
    EXPECT_EQ(grid.RowSel(), 999);
    grid.setRows(1);  // only the header is left
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.RowSel(), 0);
}

}  // namespace
}  // namespace hoofmark
