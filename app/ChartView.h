// The chart window's view: a rubber band and a click of our own, so that a click
// on a point is told from a drag; hovering names the point's race, the wheel
// zooms about the mouse, a double-click shows the whole chart again.
#pragma once

#include <QChartView>
#include <QRubberBand>

namespace hoofmark {

class ChartWindow;

class ChartView final : public QChartView {
  public:
    ChartView(QChart* chart, ChartWindow* window);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    QRectF toChart(const QRectF& rect) const;
    QPointF toChart(QPointF at) const;

    ChartWindow* window_;
    QRubberBand band_{QRubberBand::Rectangle, viewport()};
    QPoint pressedAt_;
    bool pressed_ = false;
};

}  // namespace hoofmark
