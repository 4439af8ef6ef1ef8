// The results grid's cell matrix.
#include "GridStore.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace hoofmark {

namespace {

void checkRange(const char* what, int value, int count) {
    if (value < 0 || value >= count) {
        throw std::out_of_range(std::string("grid ") + what + " " + std::to_string(value) +
                                " does not exist (the grid has " + std::to_string(count) + ")");
    }
}

int atLeastOne(int count) {
    if (count < 1) throw std::invalid_argument("a grid needs a row and a column");
    return count;
}

}  // namespace

GridStore::GridStore(int rows, int cols)
    : rows_(atLeastOne(rows)),
      cols_(atLeastOne(cols)),
      rowSel_(selectableRow(0)),
      cells_(static_cast<std::size_t>(rows) * cols),
      colWidths_(cols, kDefaultColWidth) {}

void GridStore::clear() {
    for (Cell& cell : cells_) cell = Cell{};
    if (observer_) observer_->cellsChanged(0, rows_ - 1);
}

void GridStore::setRowCount(int rows) {
    if (rows < 1) throw std::out_of_range("a grid keeps at least its header row");
    if (rows == rows_) return;
    const int oldRows = rows_;
    if (observer_) observer_->rowsAboutToChange(oldRows, rows);
    // Rows that come back after a shrink start empty, as new rows do.
    cells_.resize(static_cast<std::size_t>(rows) * cols_);
    rows_ = rows;
    if (row_ >= rows_) row_ = rows_ - 1;
    if (rowSel_ >= rows_) rowSel_ = selectableRow(rows_ - 1);
    if (observer_) observer_->rowsChanged(oldRows, rows);
}

int GridStore::selectableRow(int row) const { return row < 1 && rows_ > 1 ? 1 : row; }

void GridStore::setCurrentRow(int row) {
    checkRange("row", row, rows_);
    row_ = row;
    rowSel_ = selectableRow(row);
    if (observer_) observer_->cursorChanged();
}

void GridStore::setCurrentColumn(int col) {
    checkRange("column", col, cols_);
    col_ = col;
    if (observer_) observer_->cursorChanged();
}

void GridStore::setSelectionEndRow(int row) {
    checkRange("row", row, rows_);
    rowSel_ = row;
}

GridStore::Cell& GridStore::current() {
    return cells_[static_cast<std::size_t>(row_) * cols_ + col_];
}

const GridStore::Cell& GridStore::current() const {
    return cells_[static_cast<std::size_t>(row_) * cols_ + col_];
}

bool GridStore::rowHoldsText(int row) const {
    checkRange("row", row, rows_);
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(row) * cols_;
    return std::any_of(first, first + cols_, [](const Cell& c) { return !c.text.empty(); });
}

void GridStore::assignRows(int firstRow, const std::vector<Cell>& cells) {
    const int rows = static_cast<int>(cells.size()) / cols_;
    if (rows == 0) return;
    checkRange("row", firstRow, rows_);
    checkRange("row", firstRow + rows - 1, rows_);
    std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(rows) * cols_,
              cells_.begin() + static_cast<std::ptrdiff_t>(firstRow) * cols_);
    if (observer_) observer_->cellsChanged(firstRow, firstRow + rows - 1);
}

const GridStore::Cell& GridStore::cell(int row, int col) const {
    checkRange("row", row, rows_);
    checkRange("column", col, cols_);
    return cells_[static_cast<std::size_t>(row) * cols_ + col];
}

void GridStore::cellChanged() {
    if (observer_) observer_->cellsChanged(row_, row_);
}

const std::string& GridStore::text() const { return current().text; }
void GridStore::setText(std::string text) {
    current().text = std::move(text);
    cellChanged();
}

int GridStore::cellAlignment() const { return current().alignment; }
void GridStore::setCellAlignment(int alignment) {
    if (alignment < kAlignLeftTop || alignment > kAlignGeneral) {
        throw std::out_of_range("alignment code " + std::to_string(alignment) +
                                " is not one of 0 to 9");
    }
    current().alignment = alignment;
    cellChanged();
}

std::int32_t GridStore::cellForeColor() const { return current().foreColor; }
void GridStore::setCellForeColor(std::int32_t rgb) {
    current().foreColor = rgb;
    cellChanged();
}

bool GridStore::cellFontBold() const { return current().bold; }
void GridStore::setCellFontBold(bool bold) {
    current().bold = bold;
    cellChanged();
}

int GridStore::columnWidth(int col) const {
    checkRange("column", col, cols_);
    return colWidths_[col];
}

void GridStore::setColumnWidth(int col, int twips) {
    checkRange("column", col, cols_);
    colWidths_[col] = twips;
    if (observer_) observer_->columnWidthChanged(col);
}

}  // namespace hoofmark
