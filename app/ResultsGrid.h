// The results grid: the table view of the grid store, Race Name frozen, and what
// the player does with its rows: pick one, select, copy, sort, export, and the
// grid's menu.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GridStore.h"
#include "GridText.h"

class QMenu;
class QPoint;
class QTableView;

namespace hoofmark {

class FrozenTableView;
class GridModel;
struct GridBatch;

class ResultsGrid final : public QObject {
    Q_OBJECT
  public:
    // The view goes on `client` at the grid's place; `store` outlives the grid.
    ResultsGrid(GridStore& store, QWidget* client);
    ~ResultsGrid() override;

    FrozenTableView* view() const { return view_; }
    GridModel* model() const { return model_.get(); }

    // The grid takes the room of a client larger than the window's first size.
    void fit(const QSize& client);

    // Column -1: the rows in search order.
    void sortByColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    // Store rows of the rows shown, in the order shown.
    std::vector<int> rowsAsShown() const;
    // The grid's selected cells as tab-separated lines, as Copy puts them on the
    // clipboard: with the header row when asked, or when whole rows are selected.
    QString selectedCellsText(bool withHeaders) const;
    void copySelection(bool withHeaders);
    // The listed rows in the order shown, as Export Data writes them.
    std::string exportText(GridTextFormat format = GridTextFormat::Csv) const;

    // The store row the player picked, by click or keys; -1 when none.
    int pickedRow() const { return pickedRow_; }
    // Selects and shows a store row, as a click on its point in the chart does.
    void selectRow(int storeRow);
    // Makes a cell the current one, in the store and on screen, and keeps the
    // player's selection, as View Horse does.
    void moveCurrentCell(int storeRow, int column);
    // A batch of a search's rows, taken whole: the store brought up to date and
    // the view told at once, in one change, rather than when the model's own
    // pace next allows (the search sends batches at that pace already).
    void takeRows(const GridBatch& batch);
    // A new search lists in search order from the top-left of the grid, and no row
    // is picked until the player picks one.
    void searchStarted();
    void searchEnded();
    void setHeadersClickable(bool clickable);

    // Adds the window's commands to the grid's menu, after Copy.
    std::function<void(QMenu& menu)> addWindowCommands;

  signals:
    // The rows were sorted, or put back in search order.
    void sorted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Keys the grid takes: Shift+F10 or the Menu key open its menu at the current
    // cell; Ctrl+A selects the rows that hold text.
    bool handleKey(QEvent* event);
    void showMenu(QTableView* view, const QPoint& at);
    // The view shows the store's current cell where the searches leave it.
    void showStoreCursor();

    GridStore& store_;
    FrozenTableView* view_;
    std::unique_ptr<GridModel> model_;
    int pickedRow_ = -1;
    bool showingCursor_ = false;
    bool keepSelection_ = false;  // the cursor moves next without selecting
    int sortColumn_ = -1;         // -1: search order
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace hoofmark
