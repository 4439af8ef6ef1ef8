// Table model over the grid store: row 0 of the store is the header, rows 1 and
// on are the model's rows. It only turns the store's cells into roles; the store's
// changes are gathered into one update per pass of the event loop.
#pragma once

#include <QAbstractTableModel>
#include <QFont>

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

    GridStore& store() { return store_; }

    // Alignment code of the grid turned into Qt flags; code 9 aligns by the text.
    static Qt::Alignment alignmentFor(int code, const QString& text);

  signals:
    void columnWidthSet(int column, int twips);
    // The store's current cell moved; told once per pass of the event loop.
    void cursorMoved();

  private:
    void rowsAboutToChange(int oldRows, int newRows) override;
    void rowsChanged(int oldRows, int newRows) override;
    void cellsChanged() override;
    void columnWidthChanged(int col) override;
    void cursorChanged() override;
    void flushUpdate();

    GridStore& store_;
    QFont font_;
    QFont boldFont_;
    bool updatePending_ = false;
    bool cursorPending_ = false;
};

}  // namespace hoofmark
