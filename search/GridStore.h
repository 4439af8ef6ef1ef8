// The results grid as a plain cell matrix with the operations the searches use:
// a current row and column, the end row of the selection, and per-cell text,
// alignment, colour and bold font. The window shows it through a table model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hoofmark {

// Cell alignment codes: 0 left-top, 1 left-centre, 2 left-bottom, 3 centre-top,
// 4 centre-centre, 5 centre-bottom, 6 right-top, 7 right-centre, 8 right-bottom,
// 9 general (text left, numbers right).
enum Alignment : int {
    kAlignLeftTop = 0,
    kAlignLeftCenter = 1,
    kAlignLeftBottom = 2,
    kAlignCenterTop = 3,
    kAlignCenterCenter = 4,
    kAlignCenterBottom = 5,
    kAlignRightTop = 6,
    kAlignRightCenter = 7,
    kAlignRightBottom = 8,
    kAlignGeneral = 9,
};

inline constexpr int kDefaultAlignment = kAlignGeneral;
inline constexpr std::int32_t kDefaultColor = -1;  // the grid's own text colour; others 0xRRGGBB
inline constexpr int kDefaultColWidth = 960;       // twips, for a column never set

// Told about changes, so that a view can follow. Row-count changes come as a
// pair around the change; cell changes as one call per cell (or one for a clear()),
// naming the rows changed, for the observer to gather up.
class GridObserver {
  public:
    virtual ~GridObserver() = default;
    virtual void rowsAboutToChange(int oldRows, int newRows) = 0;
    virtual void rowsChanged(int oldRows, int newRows) = 0;
    virtual void cellsChanged(int firstRow, int lastRow) = 0;
    virtual void columnWidthChanged(int col) = 0;
    // The current row or column was set (not told for the selection end, which the view sets).
    virtual void cursorChanged() {}
};

class GridStore final {
  public:
    GridStore(int rows, int cols);

    void setObserver(GridObserver* observer) { observer_ = observer; }

    // Clears every cell's text and format; keeps the number of rows and columns.
    void clear();

    int rowCount() const { return rows_; }
    void setRowCount(int rows);
    int columnCount() const { return cols_; }

    // Row 0 is the fixed header row: the searches write it, but the selection
    // never lies in it while there are rows below it.
    int currentRow() const { return row_; }
    // Makes row the current row and collapses the selection there (to row 1 when
    // row is the header row).
    void setCurrentRow(int row);
    int currentColumn() const { return col_; }
    void setCurrentColumn(int col);
    // The row at which the selection ends.
    int selectionEndRow() const { return rowSel_; }
    void setSelectionEndRow(int row);

    // Current cell.
    const std::string& text() const;
    void setText(std::string text);
    int cellAlignment() const;
    void setCellAlignment(int alignment);
    std::int32_t cellForeColor() const;
    void setCellForeColor(std::int32_t rgb);
    bool cellFontBold() const;
    void setCellFontBold(bool bold);

    int columnWidth(int col) const;  // twips
    void setColumnWidth(int col, int twips);

    // Any cell, for the view and for tests.
    struct Cell {
        std::string text;
        int alignment = kDefaultAlignment;
        std::int32_t foreColor = kDefaultColor;
        bool bold = false;
    };
    const Cell& cell(int row, int col) const;
    // Whether any cell of the row holds text: the rows listed, as against the
    // empty rows a search leaves below them.
    bool rowHoldsText(int row) const;
    // Replaces whole rows from firstRow on with `cells`, row by row (a multiple of
    // the column count), told as one change.
    void assignRows(int firstRow, const std::vector<Cell>& cells);

  private:
    Cell& current();
    const Cell& current() const;
    void cellChanged();
    int selectableRow(int row) const;

    int rows_;
    int cols_;
    int row_ = 0;
    int col_ = 0;
    int rowSel_ = 0;
    std::vector<Cell> cells_;  // row-major, rows_ x cols_
    std::vector<int> colWidths_;
    GridObserver* observer_ = nullptr;
};

}  // namespace hoofmark
