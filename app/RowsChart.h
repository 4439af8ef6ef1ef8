// The chart of the listed rows, in a window of its own: made the first time it is
// opened, drawn anew after a search and a sort.
#pragma once

#include <QObject>

#include "SearchCatalog.h"

namespace hoofmark {

class ChartWindow;
class GridStore;
class ResultsGrid;

class RowsChart final : public QObject {
    Q_OBJECT
  public:
    // `window` is the chart window's parent; the rows are the grid's, as shown.
    RowsChart(QWidget* window, const GridStore& store, const ResultsGrid& grid);

    // Shows the chart of the rows that `search` listed (before any search, the
    // grid lists none and any kind draws them).
    void open(SearchKind search);
    // Draws it anew, when it is open.
    void refresh(SearchKind search);

  signals:
    // A point was clicked: the store row it stands for.
    void rowClicked(int storeRow);

  private:
    QWidget* window_;
    const GridStore& store_;
    const ResultsGrid& grid_;
    ChartWindow* chart_ = nullptr;
};

}  // namespace hoofmark
