// The chart window's view.
#include "ChartView.h"

#include <QLegend>
#include <QMouseEvent>
#include <QToolTip>
#include <cmath>

#include "ChartWindow.h"
#include "ShownText.h"

namespace hoofmark {

namespace {

// Measured as a Manhattan length: a move of 3 pixels right and 2 down (5) starts the band, while 2
// and 2 (4) still counts as a click.
constexpr int kClickSlack = 4;  // pixels a click may move and stay a click

}  // namespace

ChartView::ChartView(QChart* chart, ChartWindow* window) : QChartView(chart), window_(window) {
    setObjectName("ChartView");
    setRenderHint(QPainter::Antialiasing);
    // Moves without a button reach the view, for hovering.
    viewport()->setMouseTracking(true);
    // The view's own band is off, so that band_ handles every left drag and a release without a
    // drag can be taken as a click.
    setRubberBand(QChartView::NoRubberBand);
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    // A press on the legend is the legend's own: its entries hide and show series.
    const QLegend* legend = chart()->legend();
    const bool onLegend = legend->isVisible() && legend->sceneBoundingRect().contains(
                                                     mapToScene(event->position().toPoint()));
    // Other buttons, and presses on the shown legend, get the base class's handling.
    if (event->button() != Qt::LeftButton || onLegend) return QChartView::mousePressEvent(event);
    pressedAt_ = event->position().toPoint();
    pressed_ = true;
    // The band starts empty at the press point and only appears once the mouse passes kClickSlack.
    band_.setGeometry(QRect(pressedAt_, QSize()));
    event->accept();
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (pressed_) {
        if ((at - pressedAt_).manhattanLength() > kClickSlack) {
            band_.setGeometry(QRect(pressedAt_, at).normalized());
            band_.show();
        }
        event->accept();
        return;
    }
    // With no button held, the move looks up the mark under the mouse through the window.
    const ChartPoint* point = window_->pointAt(event->position());
    if (point) {
        // Names from the server are shown as text, never read as markup.
        QToolTip::showText(event->globalPosition().toPoint(),
                           shownTip(QString::fromStdString(point->text)), this);
    } else {
        QToolTip::hideText();
    }
    QChartView::mouseMoveEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
    // A release of another button, or one whose press this view did not take, goes to the base
    // class.
    if (event->button() != Qt::LeftButton || !pressed_) {
        return QChartView::mouseReleaseEvent(event);
    }
    pressed_ = false;
    event->accept();
    if (band_.isVisible()) {
        band_.hide();
        // The band, in viewport pixels, is mapped to chart coordinates and clipped to the plot
        // area. A band that is a pixel thin, or lies outside the plot, does not zoom.
        const QRectF area = chart()->plotArea().intersected(toChart(band_.geometry()));
        if (area.width() > 1 && area.height() > 1) chart()->zoomIn(area);
        return;
    }
    if (const ChartPoint* point = window_->pointAt(event->position())) {
        emit window_->rowClicked(point->row);
    }
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QChartView::mouseDoubleClickEvent(event);
    // The second release of a double-click then finds pressed_ false, so it names no row.
    pressed_ = false;
    band_.hide();
    chart()->zoomReset();
    event->accept();
}

void ChartView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120; finer wheels give fractions. For one notch forward the factor is
    // 1.25 and 80% of the width stays shown; for one notch back it is 0.8, which zooms out.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    const double factor = std::pow(1.25, steps);
    const QPointF at = toChart(event->position());
    const QRectF plot = chart()->plotArea();
    if (!plot.contains(at)) return;
    // The value under the mouse stays under it.
    const QRectF shown(at.x() - (at.x() - plot.left()) / factor,
                       at.y() - (at.y() - plot.top()) / factor, plot.width() / factor,
                       plot.height() / factor);
    chart()->zoomIn(shown);
    event->accept();
}

QRectF ChartView::toChart(const QRectF& rect) const {
    // Mapping to the chart gives a polygon, so its bounding rectangle is used; toRect rounds to
    // whole pixels.
    return chart()->mapFromScene(mapToScene(rect.toRect())).boundingRect();
}

QPointF ChartView::toChart(QPointF at) const {
    return chart()->mapFromScene(mapToScene(at.toPoint()));
}

}  // namespace hoofmark
