// The grid store: cells made from the races listed, Clear keeps the rows.
#include <gtest/gtest.h>

#include "ExpectedColumns.h"
#include "GridSetUp.h"
#include "GridStore.h"
#include "RaceRecords.h"

namespace hoofmark {
namespace {

// Every test lists the same race from testing::joinedRace, with its defaults.
ListedRace derby() { return ListedRace{testing::joinedRace()}; }

TEST(GridStoreTest, CellsAreMadeFromTheRaceListedAtTheirRow) {
    GridStore grid(3);
    ListedRace race = derby();
    // Bit i of markedFinishes marks column 7 + i (winner, place, show). 0b010 marks only column 8,
    // and the loop below checks that only column 8 is coloured and bold.
    race.markedFinishes = 0b010;  // the place is the horse searched for
    grid.setRace(1, race);
    EXPECT_EQ(grid.cell(1, 0).text, "Derby");
    EXPECT_EQ(grid.cell(1, 0).alignment, kAlignLeftCenter);
    // The ID column writes the float with four decimals; the name alone is left aligned.
    EXPECT_EQ(grid.cell(1, 1).text, "601.0101");
    EXPECT_EQ(grid.cell(1, 1).alignment, kDefaultAlignment);
    // The distance text is kept as written, "f" included.
    EXPECT_EQ(grid.cell(1, 4).text, "8.5f");
    EXPECT_EQ(grid.cell(1, 13).text, "97.5");
    for (int col = 7; col <= 9; ++col) {
        EXPECT_EQ(grid.cell(1, col).foreColor, col == 8 ? kMarkColor : kDefaultColor) << col;
        EXPECT_EQ(grid.cell(1, col).bold, col == 8) << col;
    }
    EXPECT_TRUE(grid.rowHoldsText(1));
    // Row 2 holds no race, so it holds no text and race(2) is null.
    EXPECT_FALSE(grid.rowHoldsText(2));
    EXPECT_EQ(grid.cell(2, 0).text, "");
    EXPECT_EQ(grid.race(2), nullptr);
    // In the user's number format, and the current cell's text.
    grid.setNumberFormat(NumberFormat{",", ".", "-"});
    // text() applies the number format; the cell texts above were read before the format was set.
    EXPECT_EQ(grid.text(1, 13), "97,5");
    grid.setCurrentRow(1);
    grid.setCurrentColumn(1);
    // With no arguments, text() reads the current row and column.
    EXPECT_EQ(grid.text(), "601,0101");
    // No race in the header row, which shows the captions once it is set up.
    EXPECT_THROW(grid.setRace(0, race), std::out_of_range);
    EXPECT_EQ(grid.text(0, 0), "");
    grid.showHeader(true);
    EXPECT_EQ(grid.text(0, 0), "Race Name");
}

TEST(GridStoreTest, ClearKeepsRowsAndWidthsAndDropsRacesAndTheHeader) {
    GridStore grid(2);
    grid.setRowCount(1003);
    grid.showHeader(true);
    grid.setRace(1002, derby());
    grid.setColumnWidth(13, 500);
    grid.clear();
    // Clear empties the rows without removing them: 1003 rows and 14 columns remain.
    EXPECT_EQ(grid.rowCount(), 1003);
    EXPECT_EQ(grid.columnCount(), 14);
    EXPECT_EQ(grid.race(1002), nullptr);
    EXPECT_EQ(grid.cell(1002, 13).text, "");
    EXPECT_FALSE(grid.headerShown());
    EXPECT_EQ(grid.columnWidth(13), 500);  // widths are not rows
}

TEST(GridStoreTest, RowsShrinkAndGrowEmptyAndSelectionStaysInside) {
    GridStore grid(5);
    grid.setCurrentRow(4);
    grid.setRace(4, derby());
    // Shrinking to 3 rows moves a current row of 4 onto the last row, 2, and the selection end
    // goes with it.
    grid.setRowCount(3);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.selectionEndRow(), 2);
    grid.setRowCount(5);
    // Growing back gives empty rows; the race that was on row 4 is gone.
    EXPECT_EQ(grid.cell(4, 0).text, "");
    grid.setCurrentRow(1);
    grid.setSelectionEndRow(3);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.selectionEndRow(), 3);
    // A row or column equal to the count is out of range. A grid keeps at least its header row, so
    // 0 rows is refused.
    EXPECT_THROW(grid.setCurrentRow(5), std::out_of_range);
    EXPECT_THROW(grid.setCurrentColumn(14), std::out_of_range);
    EXPECT_THROW(grid.setRowCount(0), std::out_of_range);
    EXPECT_THROW(grid.setRace(5, derby()), std::out_of_range);
}

// A screen that only holds the grid and the label's visibility.
class GridOnlyScreen final : public Screen {
  public:
    std::string firstWeek() const override { return {}; }
    std::string lastWeek() const override { return {}; }
    std::string term() const override { return {}; }
    void setProgressCaption(const std::string&) override {}
    // Only showProgress keeps state and the other overrides do nothing, so setUpGrid can be
    // observed through the grid and the label alone.
    void showProgress(bool visible) override { labelVisible = visible; }
    void showMessage(const std::string&, const std::string&) override {}
    std::optional<std::string> askText(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    GridStore& grid() override { return store; }

    GridStore store{kGridStartRows};
    bool labelVisible = false;
};

TEST(GridSetUpTest, HeaderRowWidthsAndAlignments) {
    GridOnlyScreen screen;
    screen.store.setRowCount(7);
    // setUpGrid runs on a grid already sized to 7 rows.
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
    // The set-up leaves the current cell on the header row, at column 13, the last one.
    EXPECT_EQ(screen.store.currentRow(), 0);
    EXPECT_EQ(screen.store.currentColumn(), 13);
    // The selection stays under the header, on a row no search has written yet.
    EXPECT_EQ(screen.store.selectionEndRow(), 1);
}

TEST(GridStoreTest, TheSelectionNeverLiesInTheHeaderRow) {
    GridStore grid(2);
    // A new grid's selection end starts on row 1, and moving the current row onto the header
    // leaves it there.
    EXPECT_EQ(grid.selectionEndRow(), 1);
    grid.setCurrentRow(0);
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.selectionEndRow(), 1);
    grid.setRowCount(1000);
    grid.setCurrentRow(999);
    // Inside the data rows, the selection end follows the current row.
    EXPECT_EQ(grid.selectionEndRow(), 999);
    grid.setRowCount(1);  // only the header is left
    // Only when the header is the only row do both fall to row 0.
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.selectionEndRow(), 0);
}

}  // namespace
}  // namespace hoofmark
