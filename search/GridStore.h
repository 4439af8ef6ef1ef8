// The results grid: its rows as the races a search listed, with the operations
// the searches use (a current row and column, the end row of the selection), and
// each cell's text, alignment and mark made from the table of columns when it is
// asked for. The window shows it through a table model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ListedRace.h"
#include "NumberFormat.h"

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
inline constexpr std::int32_t kDefaultColor = -1;     // the grid's own text colour; others 0xRRGGBB
inline constexpr std::int32_t kMarkColor = 0xFF0000;  // the marked horse: pure red
inline constexpr int kDefaultColWidth = 960;          // twips, for a column never set

// Told about changes, so that a view can follow. Row-count changes come as a
// pair around the change; row changes as one call per change (or one for a
// clear()), naming the rows changed, for the observer to gather up.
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

using SharedRace = std::shared_ptr<const ListedRace>;

class GridStore final {
  public:
    explicit GridStore(int rows);

    void setObserver(GridObserver* observer) { observer_ = observer; }

    // Empties every row and the header; keeps the number of rows and the widths.
    void clear();

    int rowCount() const { return static_cast<int>(races_.size()); }
    void setRowCount(int rows);
    int columnCount() const;

    // Row 0 is the fixed header row, but the selection never lies in it while
    // there are rows below it.
    int currentRow() const { return row_; }
    // Makes row the current row and collapses the selection there (to row 1 when
    // row is the header row).
    void setCurrentRow(int row);
    int currentColumn() const { return col_; }
    void setCurrentColumn(int col);
    // The row at which the selection ends.
    int selectionEndRow() const { return rowSel_; }
    void setSelectionEndRow(int row);

    // The header row shows the columns' captions once the grid is set up for a
    // search, and nothing after a clear().
    void showHeader(bool shown);
    bool headerShown() const { return headerShown_; }
    // How numbers with decimals are shown in the cells.
    void setNumberFormat(NumberFormat format) { format_ = std::move(format); }
    const NumberFormat& numberFormat() const { return format_; }

    // The race listed at a row (1 and on); none for an empty row.
    void setRace(int row, ListedRace race);
    const ListedRace* race(int row) const;
    SharedRace sharedRace(int row) const;
    // Replaces rows from firstRow on with `races`, told as one change.
    void assignRows(int firstRow, const std::vector<SharedRace>& races);

    // A cell as shown: its text, alignment code, colour and weight.
    struct Cell {
        std::string text;
        int alignment = kDefaultAlignment;
        std::int32_t foreColor = kDefaultColor;
        bool bold = false;
    };
    Cell cell(int row, int col) const;
    // Its parts, each made alone: a view asks for them one at a time.
    std::string text(int row, int col) const;
    int alignment(int row, int col) const;
    bool marked(int row, int col) const;  // the horse a search marks: red and bold
    // The current cell's text.
    std::string text() const { return text(row_, col_); }
    // Whether the row lists a race: the rows listed, as against the empty rows a
    // search leaves below them.
    bool rowHoldsText(int row) const;

    int columnWidth(int col) const;  // twips
    void setColumnWidth(int col, int twips);

  private:
    int selectableRow(int row) const;
    void changed(int firstRow, int lastRow);

    std::vector<SharedRace> races_;  // row 0, the header, holds none
    bool headerShown_ = false;
    NumberFormat format_;
    int row_ = 0;
    int col_ = 0;
    int rowSel_ = 0;
    std::vector<int> colWidths_;
    GridObserver* observer_ = nullptr;
};

}  // namespace hoofmark
