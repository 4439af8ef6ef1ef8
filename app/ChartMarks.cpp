// The marks of the chart's point-only series.
#include "ChartMarks.h"

#include <QChart>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QXYSeries>
#include <algorithm>

namespace hoofmark {

namespace {

// Qt Charts stacks its series at 5 and its legend at 6: the marks lie over the
// grid and any line, under the legend.
constexpr qreal kOverSeries = 5.5;

QSizeF shownSize(const QImage& image) { return image.deviceIndependentSize(); }

}  // namespace

ChartMarks::ChartMarks(QChart* chart) : QGraphicsItem(chart), chart_(chart) {
    setZValue(kOverSeries);
    setAcceptedMouseButtons(Qt::NoButton);
    // Hands paint() the part that needs painting, so a hover label or the zoom
    // band over a corner does not stamp every mark again.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

void ChartMarks::add(const std::vector<ChartPoint>* points, QXYSeries* series, QImage marker) {
    marks_.push_back({points, series, std::move(marker)});
    plotChanged();
}

void ChartMarks::setMarker(const QXYSeries* series, QImage marker) {
    for (Marks& marks : marks_) {
        if (marks.series == series) marks.marker = marker;
    }
    plotChanged();
}

void ChartMarks::clear() {
    marks_.clear();
    update();
}

int ChartMarks::count() const {
    std::size_t count = 0;
    for (const Marks& marks : marks_) count += marks.points->size();
    return static_cast<int>(count);
}

void ChartMarks::plotChanged() {
    // Half the largest mark beyond the plot, so that a mark at its edge is whole.
    qreal half = 0;
    for (const Marks& marks : marks_) {
        const QSizeF size = shownSize(marks.marker);
        half = std::max({half, size.width() / 2, size.height() / 2});
    }
    const QRectF bounds = chart_->plotArea().adjusted(-half - 1, -half - 1, half + 1, half + 1);
    if (bounds != bounds_) {
        prepareGeometryChange();
        bounds_ = bounds;
    }
    update();
}

QRectF ChartMarks::boundingRect() const { return bounds_; }

void ChartMarks::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                       QWidget* /*widget*/) {
    const QRectF plot = chart_->plotArea();
    if (plot.isEmpty()) return;
    // A mark is drawn when its centre lies on the plot (half a pixel of slack for
    // rounding), whole, as Qt Charts draws the marks of its own series.
    const QRectF onPlot = plot.adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRectF exposed = option->exposedRect.intersected(bounds_);
    painter->setClipRect(bounds_);
    for (const Marks& marks : marks_) {
        if (!marks.series->isVisible() || marks.marker.isNull()) continue;
        // The axes are linear: where the origin and one step along each axis lie
        // place every value.
        const QPointF origin = chart_->mapToPosition(QPointF(0, 0), marks.series);
        const QPointF perX = chart_->mapToPosition(QPointF(1, 0), marks.series) - origin;
        const QPointF perY = chart_->mapToPosition(QPointF(0, 1), marks.series) - origin;
        const QSizeF size = shownSize(marks.marker);
        const QPointF half(size.width() / 2, size.height() / 2);
        const QRectF reach = exposed.adjusted(-half.x(), -half.y(), half.x(), half.y());
        for (const ChartPoint& point : *marks.points) {
            const QPointF centre = origin + point.x * perX + point.y * perY;
            if (!onPlot.contains(centre) || !reach.contains(centre)) continue;
            painter->drawImage(centre - half, marks.marker);
        }
    }
}

}  // namespace hoofmark
