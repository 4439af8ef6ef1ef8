// The chart window's plot.
#include "ChartPlot.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ShownText.h"

namespace hoofmark {

namespace {

constexpr double kHitRadius = 6;  // pixels from a mark's centre that still hit it
constexpr int kClickSlack = 4;    // pixels a click may move and stay a click
// A 120-unit wheel notch zooms by 1.25, and two notches by 1.5625. The + and - keys use the same
// factor.
constexpr double kWheelStep = 1.25;
constexpr double kKeyStep = 0.1;  // of the plot's size, an arrow key's move

// The range of `axis` under pixels `from` to `to` of the plot.
ValueRange across(const ChartLayout& layout, double from, double to) {
    // Sorted, because a reversed axis maps the left pixel to the larger value.
    const double a = layout.valueAtX(from);
    const double b = layout.valueAtX(to);
    return {std::min(a, b), std::max(a, b)};
}
ValueRange down(const ChartLayout& layout, const ChartAxis& axis, double from, double to) {
    // Screen y grows downward, so on an unreversed axis the top pixel gives the larger value; min
    // and max keep lo below hi.
    const double a = layout.valueAtY(axis, from);
    const double b = layout.valueAtY(axis, to);
    return {std::min(a, b), std::max(a, b)};
}

}  // namespace

// Mouse tracking makes hovering work with no button held. Strong focus lets the keys act. The
// opaque paint attribute holds because paintChart fills the whole widget.
ChartPlot::ChartPlot(QWidget* parent) : QWidget(parent) {
    setObjectName("ChartPlot");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(360, 260);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Must exist before relayOut, which hides it.
    hover_ = new QLabel(this);
    hover_->setObjectName("HoverLabel");
    hover_->setTextFormat(Qt::PlainText);
    hover_->setForegroundRole(QPalette::ToolTipText);
    hover_->setBackgroundRole(QPalette::ToolTipBase);
    hover_->setAutoFillBackground(true);
    hover_->setFrameShape(QFrame::Box);
    hover_->setMargin(3);
    // Lets mouse moves reach the plot beneath, so the label never hides the point it describes.
    hover_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hover_->hide();
    // Gives paintEvent a layout even before any chart is set.
    relayOut();
}

// Builds byX_ with one entry per series, in series order: each entry holds its points' indices
// sorted by x, for pointAt's binary search. A series without markers gets an empty entry, so it
// can never be hit. The stable sort keeps points with equal x in their stored order.
void ChartPlot::setChart(ChartData chart) {
    chart_ = std::move(chart);
    byX_.clear();
    for (const ChartSeries& series : chart_.series) {
        std::vector<int> order;
        if (series.markers) {
            order.resize(series.points.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
            std::stable_sort(order.begin(), order.end(), [&series](int a, int b) {
                return series.points[static_cast<std::size_t>(a)].x <
                       series.points[static_cast<std::size_t>(b)].x;
            });
        }
        byX_.push_back(std::move(order));
    }
    makeMarks();
    // A new chart always starts fully zoomed out.
    shown_ = wholeRanges(chart_);
    relayOut();
}

// Each wanted range is clamped by keptWithin, so a zoom or pan never goes beyond what the axis
// allows.
void ChartPlot::showRanges(ChartRanges wanted) {
    shown_.x = keptWithin(chart_.x, wanted.x);
    shown_.y = keptWithin(chart_.y, wanted.y);
    if (chart_.y2) shown_.y2 = keptWithin(*chart_.y2, wanted.y2);
    relayOut();
}

// Reads pixels through the current layout, so it must run before relayOut replaces that layout.
void ChartPlot::zoomTo(QRectF area) {
    const ChartLayout& l = layout_;
    ChartRanges wanted;
    wanted.x = across(l, area.left(), area.right());
    wanted.y = down(l, l.y, area.top(), area.bottom());
    if (l.y2) wanted.y2 = down(l, *l.y2, area.top(), area.bottom());
    showRanges(wanted);
}

// Keeps the value under `about` fixed. Example: a plot at left 0, 400 wide, with about.x = 100 and
// factor 2, gives an area from 50 to 250, where 100 still sits a quarter of the way across. A
// factor below 1 zooms out.
void ChartPlot::zoomBy(double factor, QPointF about) {
    const ChartBox& plot = layout_.plot;
    const QRectF area(about.x() - (about.x() - plot.left) / factor,
                      about.y() - (about.y() - plot.top) / factor, plot.width / factor,
                      plot.height / factor);
    zoomTo(area);
}

// Views the plot rectangle shifted opposite the move, so the content follows the mouse.
void ChartPlot::pan(QPointF by) {
    const ChartBox& plot = layout_.plot;
    zoomTo(QRectF(plot.left - by.x(), plot.top - by.y(), plot.width, plot.height));
}

void ChartPlot::showAll() { showRanges(wholeRanges(chart_)); }

// Out-of-range indices are ignored, since keys 1 to 9 may exceed the series count.
void ChartPlot::toggleSeries(std::size_t series) {
    if (series >= chart_.series.size()) return;
    chart_.series[series].shown = !chart_.series[series].shown;
    relayOut();
    emit seriesToggled(series);
}

const ChartPoint* ChartPlot::pointAt(QPointF at) const {
    const ChartLayout& l = layout_;
    // The plot test allows kHitRadius of slack, so marks on the edge can still be hit.
    if (l.empty || !l.plot.contains(at.x(), at.y(), kHitRadius)) return nullptr;
    const ChartPoint* nearest = nullptr;
    double nearestSquared = kHitRadius * kHitRadius;
    for (std::size_t s = 0; s < chart_.series.size(); ++s) {
        const ChartSeries& series = chart_.series[s];
        const std::vector<int>& order = byX_[s];
        if (order.empty() || !series.shown) continue;
        const ChartAxis& axis = l.yOf(series);
        // The values a hit radius either side of the mouse.
        const ValueRange xs = across(l, at.x() - kHitRadius, at.x() + kHitRadius);
        // Binary search over byX_ for the first point at or past xs.lo; the loop then stops once x
        // passes xs.hi.
        auto first = std::lower_bound(order.begin(), order.end(), xs.lo, [&](int i, double v) {
            return series.points[static_cast<std::size_t>(i)].x < v;
        });
        for (auto it = first; it != order.end(); ++it) {
            const ChartPoint& point = series.points[static_cast<std::size_t>(*it)];
            if (point.x > xs.hi) break;
            const double x = l.atX(point.x);
            const double y = l.atY(axis, point.y);
            // Marks that layout.marks does not draw cannot be hovered or clicked.
            if (!l.marks(x, y)) continue;
            const double squared = (x - at.x()) * (x - at.x()) + (y - at.y()) * (y - at.y());
            // The last drawn lies on top: it wins a tie.
            if (squared <= nearestSquared) {
                nearestSquared = squared;
                nearest = &point;
            }
        }
    }
    return nearest;
}

// Finds the owning series by whether the address lies inside its points vector. An unknown point
// gives (0, 0).
QPointF ChartPlot::positionOf(const ChartPoint& point) const {
    for (const ChartSeries& series : chart_.series) {
        const std::vector<ChartPoint>& points = series.points;
        if (points.empty() || &point < points.data() || &point >= points.data() + points.size()) {
            continue;
        }
        return {layout_.atX(point.x), layout_.atY(layout_.yOf(series), point.y)};
    }
    return {};
}

void ChartPlot::relayOut() {
    layout_ = layOutChart(chart_, width(), height(), shown_);
    // Pixel positions have changed, and after setChart the old point pointers are stale, so the
    // hover is dropped.
    hovered_ = nullptr;
    hover_->hide();
    update();
}

// Builds one image per series, in series order, so paintSeries can index them with the series
// number.
void ChartPlot::makeMarks() {
    marks_.clear();
    const bool dark = colors().dark;
    for (const ChartSeries& series : chart_.series) {
        marks_.push_back(markImage(series.marker, seriesRgb(series.color, dark), dark, kMarkSize,
                                   devicePixelRatioF()));
    }
}

void ChartPlot::hover(QPointF at) {
    const ChartPoint* point = pointAt(at);
    // Moving within the same mark keeps the label where it is.
    if (point == hovered_) return;
    hovered_ = point;
    if (!point) {
        hover_->hide();
        return;
    }
    // Names from the server are shown as text, never read as markup.
    hover_->setText(shownLines(point->text));
    hover_->adjustSize();
    // Below and right of the mark, or wherever it stays inside the plot.
    const QPointF mark = positionOf(*point);
    // Example: a mark at x = 300 with a 120-pixel label in a 380-pixel-wide plot: 312 + 120
    // exceeds 380, so x becomes 300 - 12 - 120 = 168. Both coordinates are then clamped at 0.
    QPoint place = (mark + QPointF(12, 12)).toPoint();
    if (place.x() + hover_->width() > width())
        place.setX(static_cast<int>(mark.x()) - 12 - hover_->width());
    if (place.y() + hover_->height() > height())
        place.setY(static_cast<int>(mark.y()) - 12 - hover_->height());
    hover_->move(std::max(place.x(), 0), std::max(place.y(), 0));
    hover_->show();
    hover_->raise();
}

const LegendEntry* ChartPlot::legendAt(QPointF at) const {
    if (layout_.empty) return nullptr;
    for (const LegendEntry& entry : layout_.legend) {
        if (entry.box.contains(at.x(), at.y())) return &entry;
    }
    return nullptr;
}

void ChartPlot::paintEvent(QPaintEvent* /*event*/) {
    // Marks as sharp as the screen the plot is on, which may have changed.
    if (!marks_.empty() && marks_.front().devicePixelRatio() != devicePixelRatioF()) makeMarks();
    QPainter painter(this);
    // Kept as painted_, the record of what this paint drew.
    painted_ = paintChart(painter, chart_, layout_, colors(), marks_);
    if (hasFocus()) {
        // Where the keys act: the plot.
        QStyleOptionFocusRect option;
        option.initFrom(this);
        const ChartBox& plot = layout_.plot;
        option.rect =
            QRectF(plot.left, plot.top, plot.width, plot.height).toRect().adjusted(2, 2, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void ChartPlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayOut();
}

// A palette change can switch between a light and dark chart and change the series colours, so the
// marks are rebuilt.
void ChartPlot::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        makeMarks();
        update();
    }
}

void ChartPlot::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position().toPoint();
    pressed_ = event->button();
    // A zero-size band, grown only once a left drag passes kClickSlack.
    band_.setGeometry(QRect(pressedAt_, QSize()));
    event->accept();
}

void ChartPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (pressed_ == Qt::LeftButton) {
        // Example: a 3-pixel wobble stays a click, while a 5-pixel move starts a zoom band.
        if ((at - pressedAt_).manhattanLength() > kClickSlack) {
            band_.setGeometry(QRect(pressedAt_, at).normalized());
            band_.show();
        }
    } else if (pressed_ == Qt::RightButton || pressed_ == Qt::MiddleButton) {
        pan(at - pressedAt_);
        // Resetting the origin makes each move pan only by its own step.
        pressedAt_ = at;
    } else {
        hover(event->position());
    }
    event->accept();
}

void ChartPlot::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton pressed = pressed_;
    // Cleared before any early return, so a later move is never taken as a drag.
    pressed_ = Qt::NoButton;
    event->accept();
    if (pressed != Qt::LeftButton || event->button() != Qt::LeftButton) return;
    if (band_.isVisible()) {
        band_.hide();
        const ChartBox& p = layout_.plot;
        const QRectF area =
            QRectF(p.left, p.top, p.width, p.height).intersected(QRectF(band_.geometry()));
        // A band lying almost entirely off the plot, 1 pixel or less across, does not zoom.
        if (area.width() > 1 && area.height() > 1) zoomTo(area);
        return;
    }
    // The legend is tested first, so a click there never picks a point beneath it.
    if (const LegendEntry* entry = legendAt(event->position())) {
        toggleSeries(entry->series);
    } else if (const ChartPoint* point = pointAt(event->position())) {
        emit rowClicked(point->row);
    }
}

void ChartPlot::mouseDoubleClickEvent(QMouseEvent* event) {
    // Handled as a fresh press, so its release toggles the entry once more.
    if (event->button() != Qt::LeftButton || legendAt(event->position())) {
        // A second click on a legend entry is a click of its own.
        return mousePressEvent(event);
    }
    pressed_ = Qt::NoButton;
    band_.hide();
    showAll();
    event->accept();
}

void ChartPlot::wheelEvent(QWheelEvent* event) {
    // Steps can be fractional with high-resolution wheels. Example: -120 zooms by 1.25^-1 = 0.8,
    // that is, out.
    const double steps = event->angleDelta().y() / 120.0;
    const QPointF at = event->position();
    // The event is left unaccepted here, so it can pass on to a parent.
    if (steps == 0 || layout_.empty || !layout_.plot.contains(at.x(), at.y())) return;
    zoomBy(std::pow(kWheelStep, steps), at);
    event->accept();
}

void ChartPlot::keyPressEvent(QKeyEvent* event) {
    const ChartBox& plot = layout_.plot;
    const QPointF middle(plot.left + plot.width / 2, plot.top + plot.height / 2);
    const double sideways = plot.width * kKeyStep;
    const double upright = plot.height * kKeyStep;
    const int key = event->key();
    // Keys 1 to 9 toggle series 0 to 8.
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        toggleSeries(static_cast<std::size_t>(key - Qt::Key_1));
        return;
    }
    switch (key) {
        case Qt::Key_Left:
            // Arrow keys move the view as a drag of a tenth of the plot would.
            return pan({sideways, 0});
        case Qt::Key_Right:
            return pan({-sideways, 0});
        case Qt::Key_Up:
            return pan({0, upright});
        case Qt::Key_Down:
            return pan({0, -upright});
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return zoomBy(kWheelStep, middle);
        case Qt::Key_Minus:
            return zoomBy(1 / kWheelStep, middle);
        case Qt::Key_Home:
            return showAll();
        default:
            QWidget::keyPressEvent(event);
    }
}

void ChartPlot::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // The label is hidden on leaving, since no move will arrive to hide it.
    hovered_ = nullptr;
    hover_->hide();
}

}  // namespace hoofmark
