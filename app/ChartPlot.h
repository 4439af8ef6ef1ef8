// The chart window's plot: a widget that paints the chart's layout for its size
// and the part of each axis shown. Resting the mouse on a mark names its race in
// a label that stays while it rests there; a click on a mark asks for its grid
// row, on a legend entry hides or shows its series. A dragged rectangle and the
// wheel zoom (about the mouse), dragging with the right or middle button and the
// arrow keys move a zoomed chart, a double-click or Home shows all of it; + and -
// zoom about the middle, the keys 1 to 9 hide and show the legend's entries.
#pragma once

#include <QImage>
#include <QRubberBand>
#include <QWidget>
#include <vector>

#include "ChartLayout.h"
#include "ChartPainting.h"

class QLabel;

namespace hoofmark {

class ChartPlot final : public QWidget {
    Q_OBJECT
  public:
    explicit ChartPlot(QWidget* parent = nullptr);

    // Shows `chart`, all of it.
    void setChart(ChartData chart);
    const ChartData& chart() const { return chart_; }
    // Where everything lies now, at the plot's size and zoom.
    const ChartLayout& layout() const { return layout_; }
    const ChartRanges& shown() const { return shown_; }
    ChartColors colors() const { return chartColors(palette()); }
    // What the last paint put on the plot.
    const PaintedChart& painted() const { return painted_; }

    // The part of each axis to show, kept inside what may be shown (ChartAxis.h).
    void showRanges(ChartRanges wanted);
    // Shows the values under `area` (pixels of the plot).
    void zoomTo(QRectF area);
    // Shows `factor` times less (more when below 1), the values under `about` kept there.
    void zoomBy(double factor, QPointF about);
    // Moves what is shown by `by` pixels: a drag to the right shows what lies left.
    void pan(QPointF by);
    void showAll();
    // Hides the series, or shows it again.
    void toggleSeries(std::size_t series);

    // The shown mark nearest `at` within a few pixels, and where a mark is drawn.
    const ChartPoint* pointAt(QPointF at) const;
    QPointF positionOf(const ChartPoint& point) const;
    QLabel* hoverLabel() const { return hover_; }

  signals:
    // A mark was clicked: the grid row it stands for.
    void rowClicked(int gridRow);
    // The player hid or showed a series with its legend entry.
    void seriesToggled(std::size_t series);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void relayOut();
    void makeMarks();
    void hover(QPointF at);
    const LegendEntry* legendAt(QPointF at) const;

    ChartData chart_;
    ChartRanges shown_;
    ChartLayout layout_;
    PaintedChart painted_;
    std::vector<QImage> marks_;  // one a series
    // Each series' points by x, for finding the mark under the mouse.
    std::vector<std::vector<int>> byX_;
    QLabel* hover_ = nullptr;
    const ChartPoint* hovered_ = nullptr;
    QRubberBand band_{QRubberBand::Rectangle, this};
    QPoint pressedAt_;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

}  // namespace hoofmark
