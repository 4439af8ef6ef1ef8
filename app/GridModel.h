// Table model over the grid store: row 0 of the store is the header, rows 1 and
// on are the model's rows, in the store's order or sorted by a column. It turns the
// store's cells into roles; the rows the store changes are gathered and shown at
// most about ten times a second.
#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFont>
#include <QTimer>
#include <limits>
#include <vector>

#include "GridStore.h"

namespace hoofmark {

class GridModel final : public QAbstractTableModel, private GridObserver {
    Q_OBJECT
  public:
    GridModel(GridStore& store, const QFont& font, QObject* parent = nullptr);
    ~GridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Sorts the rows that hold text by a column: numbers and race IDs by value,
    // text without regard to case, empty cells last; rows without text stay below,
    // in store order. Column -1 puts the rows back in the store's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool sorted() const { return !order_.empty(); }

    // The store row shown at a model row, and the other way round.
    int storeRow(int modelRow) const;
    int modelRow(int storeRow) const;

    // Alignment code of the grid turned into Qt flags; code 9 aligns by the text.
    static Qt::Alignment alignmentFor(int code, const QString& text);

    // The store's changes reach the view at most once in this time.
    static constexpr int kUpdateEveryMs = 100;

  public slots:
    // Shows the rows changed so far, and a cursor moved, at once.
    void flushUpdate();

  signals:
    void columnWidthSet(int column, int twips);
    // The store's current cell moved; told once per pass of the event loop.
    void cursorMoved();

  private:
    void rowsAboutToChange(int oldRows, int newRows) override;
    void rowsChanged(int oldRows, int newRows) override;
    void cellsChanged(int firstRow, int lastRow) override;
    void columnWidthChanged(int col) override;
    void cursorChanged() override;

    GridStore& store_;
    QFont font_;
    QFont boldFont_;
    // Store rows in the order shown, when sorted; empty in the store's order.
    std::vector<int> order_;
    std::vector<int> shownAt_;  // the inverse: model row of each store row
    // Store rows changed and not shown yet; firstDirty_ > lastDirty_ when none.
    int firstDirty_ = std::numeric_limits<int>::max();
    int lastDirty_ = 0;
    bool headerDirty_ = false;
    QTimer updateTimer_;
    QElapsedTimer sinceUpdate_;
    bool cursorPending_ = false;
};

}  // namespace hoofmark
