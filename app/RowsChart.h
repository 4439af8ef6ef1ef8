// The chart of the listed rows, in a window of its own: made the first time it is
// opened, beside the main window where the screen has room (so that the row a
// click selects is not under it), drawn anew after a search and a sort.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>

#include "SearchCatalog.h"

namespace hoofmark {

class ChartWindow;
class GridStore;
class ResultsGrid;

// Where a chart window of `chart` (its frame's size) opens beside the main
// window's frame `main` on `screen` (its available area): to the right where the
// screen has room, else to the left, level with the main window's top as far as
// the screen allows. None when neither side has room.
std::optional<QPoint> besideWindow(const QRect& main, const QSize& chart, const QRect& screen);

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
