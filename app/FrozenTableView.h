// A table view whose first column stays in view while the other columns scroll:
// an overlay view over the same model and selection shows only column 0. The
// header row stays in view as the horizontal header.
#pragma once

#include <QTableView>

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

  signals:
    // A column header was clicked, in either view.
    void headerClicked(int column);
    // Ctrl+C (the platform's copy keys) was pressed on the grid.
    void copyRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

  private:
    void hideUnfrozenColumns();
    void updateFrozenGeometry();

    QTableView* frozen_;
};

}  // namespace hoofmark
