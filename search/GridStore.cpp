// The results grid's rows.
#include "GridStore.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Columns.h"

namespace hoofmark {

namespace {

// Every accessor taking a row or column calls this first, so a bad index throws std::out_of_range
// with the index and the count instead of reaching the vectors.
void checkRange(const char* what, int value, int count) {
    if (value < 0 || value >= count) {
        throw std::out_of_range(std::string("grid ") + what + " " + std::to_string(value) +
                                " does not exist (the grid has " + std::to_string(count) + ")");
    }
}

// Called in the constructor's initializer list, so a grid of no rows throws std::invalid_argument
// before any member is built.
int atLeastOne(int count) {
    if (count < 1) throw std::invalid_argument("a grid needs a row");
    return count;
}

}  // namespace

// races_ is declared before rowSel_, so rowCount() is already valid when selectableRow(0) runs:
// with two or more rows the selection starts on row 1. Every column starts at kDefaultColWidth.
GridStore::GridStore(int rows)
    : races_(static_cast<std::size_t>(atLeastOne(rows))),
      rowSel_(selectableRow(0)),
      colWidths_(kGridCols, kDefaultColWidth) {}

int GridStore::columnCount() const { return kGridCols; }

// Row 0 holds no race anyway, so filling all rows with null only empties the races; the cursor,
// selection, row count and widths stay, and the observer hears one change covering every row.
void GridStore::clear() {
    std::fill(races_.begin(), races_.end(), nullptr);
    headerShown_ = false;
    changed(0, rowCount() - 1);
}

// The observer hears rowsAboutToChange before the resize and rowsChanged after it; asking for the
// current count tells it nothing.
void GridStore::setRowCount(int rows) {
    if (rows < 1) throw std::out_of_range("a grid keeps at least its header row");
    if (rows == rowCount()) return;
    const int oldRows = rowCount();
    if (observer_) observer_->rowsAboutToChange(oldRows, rows);
    // Rows that come back after a shrink start empty, as new rows do.
    races_.resize(static_cast<std::size_t>(rows));
    // The cursor and selection end are pulled back onto the last row, the selection through
    // selectableRow so it leaves the header while rows remain below it.
    if (row_ >= rows) row_ = rows - 1;
    if (rowSel_ >= rows) rowSel_ = selectableRow(rows - 1);
    if (observer_) observer_->rowsChanged(oldRows, rows);
}

// Row 0 maps to row 1 only when a row 1 exists: with rowCount() 1 the selection stays on row 0.
int GridStore::selectableRow(int row) const { return row < 1 && rowCount() > 1 ? 1 : row; }

void GridStore::setCurrentRow(int row) {
    checkRange("row", row, rowCount());
    row_ = row;
    rowSel_ = selectableRow(row);
    if (observer_) observer_->cursorChanged();
}

void GridStore::setCurrentColumn(int col) {
    checkRange("column", col, kGridCols);
    col_ = col;
    if (observer_) observer_->cursorChanged();
}

void GridStore::setSelectionEndRow(int row) {
    checkRange("row", row, rowCount());
    // Unlike setCurrentRow, row 0 is allowed here and the observer is not told.
    rowSel_ = row;
}

void GridStore::showHeader(bool shown) {
    headerShown_ = shown;
    // Only row 0 is reported changed.
    changed(0, 0);
}

void GridStore::setRace(int row, ListedRace race) {
    checkRange("row", row, rowCount());
    if (row == 0) throw std::out_of_range("the header row lists no race");
    // Each call makes a new shared object, so a race handed out earlier by sharedRace() or
    // assignRows() is left as it was.
    races_[static_cast<std::size_t>(row)] = std::make_shared<const ListedRace>(std::move(race));
    changed(row, row);
}

const ListedRace* GridStore::race(int row) const {
    checkRange("row", row, rowCount());
    return races_[static_cast<std::size_t>(row)].get();
}

SharedRace GridStore::sharedRace(int row) const {
    checkRange("row", row, rowCount());
    return races_[static_cast<std::size_t>(row)];
}

void GridStore::assignRows(int firstRow, const std::vector<SharedRace>& races) {
    const int rows = static_cast<int>(races.size());
    // An empty vector returns before the range checks, so any firstRow is accepted then; otherwise
    // both the first and last rows must exist and the shared pointers themselves are copied in.
    if (rows == 0) return;
    checkRange("row", firstRow, rowCount());
    checkRange("row", firstRow + rows - 1, rowCount());
    if (firstRow == 0) throw std::out_of_range("the header row lists no race");
    std::copy(races.begin(), races.end(), races_.begin() + firstRow);
    changed(firstRow, firstRow + rows - 1);
}

GridStore::Cell GridStore::cell(int row, int col) const {
    // A marked cell is shown in kMarkColor and bold; any other keeps the grid's own colour.
    const bool mark = marked(row, col);
    return Cell{text(row, col), alignment(row, col), mark ? kMarkColor : kDefaultColor, mark};
}

std::string GridStore::text(int row, int col) const {
    checkRange("row", row, rowCount());
    checkRange("column", col, kGridCols);
    if (row == 0) return headerShown_ ? std::string(gridColumn(col).caption) : std::string();
    const ListedRace* listed = races_[static_cast<std::size_t>(row)].get();
    return listed ? gridColumn(col).text(*listed, format_) : std::string();
}

int GridStore::alignment(int row, int col) const {
    checkRange("row", row, rowCount());
    checkRange("column", col, kGridCols);
    const GridColumn& column = gridColumn(col);
    // A hidden header, an empty row and a column coded −1 all fall back to kDefaultAlignment: Race
    // Name's header gives 9, its cells 1.
    const int code = row == 0 ? (headerShown_ ? column.headerAlignment : -1)
                     : races_[static_cast<std::size_t>(row)] ? column.cellAlignment
                                                             : -1;
    return code >= 0 ? code : kDefaultAlignment;
}

bool GridStore::marked(int row, int col) const {
    checkRange("row", row, rowCount());
    checkRange("column", col, kGridCols);
    // The header and empty rows are never marked, and only columns with a finish of 1 to 3 ask the
    // race.
    const ListedRace* listed = row == 0 ? nullptr : races_[static_cast<std::size_t>(row)].get();
    const int finish = gridColumn(col).finish;
    return listed && finish > 0 && listed->marked(finish);
}

bool GridStore::rowHoldsText(int row) const {
    checkRange("row", row, rowCount());
    // The header row counts as holding text only while it is shown.
    if (row == 0) return headerShown_;
    return races_[static_cast<std::size_t>(row)] != nullptr;
}

int GridStore::columnWidth(int col) const {
    checkRange("column", col, kGridCols);
    return colWidths_[static_cast<std::size_t>(col)];
}

void GridStore::setColumnWidth(int col, int twips) {
    checkRange("column", col, kGridCols);
    colWidths_[static_cast<std::size_t>(col)] = twips;
    // The width is stored as given, with no check of its value.
    if (observer_) observer_->columnWidthChanged(col);
}

void GridStore::changed(int firstRow, int lastRow) {
    // Without an observer a change is not reported anywhere.
    if (observer_) observer_->cellsChanged(firstRow, lastRow);
}

}  // namespace hoofmark
