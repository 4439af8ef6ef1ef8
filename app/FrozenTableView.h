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

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

  private:
    void hideUnfrozenColumns();
    void updateFrozenGeometry();

    QTableView* frozen_;
};

}  // namespace hoofmark
