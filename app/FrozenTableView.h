// A table view whose first column stays in view while the other columns scroll:
// an overlay view over the same model and selection shows only column 0. The
// header row stays in view as the horizontal header. The overlay only shows: the
// grid itself handles every click, drag and key, so a selection has one anchor
// and may start, end or pass in the frozen column. Sideways the grid moves a
// column at a time, so that a column never lies partly under the overlay, where
// its text would be hidden.
#pragma once

#include <QTableView>
#include <vector>

namespace hoofmark {

class FrozenTableView final : public QTableView {
    Q_OBJECT
  public:
    explicit FrozenTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QTableView* frozenColumnView() const { return frozen_; }
    // Every row of both views gets this height, so that their rows stay level.
    void setFixedRowHeight(int pixels);
    // Shows the sort arrow on `column` in both views' headers; -1 for none.
    void showSortIndicator(int column, Qt::SortOrder order);
    void setHeadersClickable(bool clickable);
    // Under the frozen column lies Race Name, whatever has scrolled beneath it.
    QModelIndex indexAt(const QPoint& point) const override;

  signals:
    // A column header was clicked, in either view.
    void headerClicked(int column);
    // Ctrl+C (the platform's copy keys) was pressed on the grid.
    void copyRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

  private:
    void hideUnfrozenColumns();
    void updateFrozenGeometry();
    // The sideways scroll positions at which a column starts where the frozen
    // column ends, from 0 to the first that shows the last column whole.
    std::vector<int> columnStops() const;
    // The stop a move from `from` towards `to` ends at: the last one within reach,
    // at least the next one in that direction.
    int stopToward(int from, int to) const;
    int nearestStop(int position) const;

    QTableView* frozen_;
    // The cell where the selection being made started: a click, a shift-click's
    // start, a drag's first cell, the cell the keyboard last moved to without Shift.
    QPersistentModelIndex anchor_;
    int shownStop_ = 0;      // the sideways position last settled on
    bool settling_ = false;  // the position is being set here, and not to be moved
};

}  // namespace hoofmark
