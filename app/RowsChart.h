// The chart of the listed rows, in a window of its own: made the first time it is
// opened, beside the main window where the screen has room (so that the row a
// click selects is not under it), drawn anew after a search and a sort while it
// is open, and when it is opened again. The chart of a whole game takes tens of
// milliseconds to work out: after a search it is worked out on a thread of its
// own from the listed races (which the store shares, never changes), so that
// the window answers meanwhile.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <optional>

#include "ChartData.h"
#include "SearchCatalog.h"

class QThread;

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
    ~RowsChart() override;
    // Whether the chart window is shown.
    bool isOpen() const;
    // Draws it anew, when it is open.
    void refresh(SearchKind search);
    // The same, worked out aside: drawn when ready, unless a newer chart was
    // asked for meanwhile.
    void refreshAside(SearchKind search);
    // Whether a chart worked out aside is still to be drawn.
    bool pending() const { return building_ != nullptr; }

  signals:
    // A point was clicked: the store row it stands for.
    void rowClicked(int storeRow);
    // A chart worked out aside was drawn, or given up for a newer one.
    void settled();

  private:
    // The chart of the rows as the grid shows them now.
    ChartData chartOfRows(SearchKind search) const;
    void placeBesideWindow();
    void buildAside(SearchKind search);

    QWidget* window_;
    const GridStore& store_;
    const ResultsGrid& grid_;
    ChartWindow* chart_ = nullptr;
    bool stale_ = false;       // the rows changed while the window was closed
    std::uint64_t asked_ = 0;  // charts asked for, the newest one drawn
    QThread* building_ = nullptr;
    std::optional<SearchKind> next_;  // asked for aside while one was being worked out
};

}  // namespace hoofmark
