// A chart's layout painted with QPainter.
#include "ChartPainting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ShownText.h"

namespace hoofmark {

namespace {

// Applied with setOpacity inside a save and restore, so both the key and the name of a hidden
// series' legend entry fade together.
constexpr qreal kDimmed = 0.35;  // opacity of a hidden series' legend entry
constexpr qreal kKeySize = 9;    // a legend entry's mark

// QColor::fromRgb ignores the alpha byte, so the 0xRRGGBB values stored in ChartColors always come
// out opaque.
QColor rgb(std::uint32_t value) { return QColor::fromRgb(static_cast<QRgb>(value)); }

// Masks off the alpha byte, giving the same 24-bit value that rgb() reads back.
std::uint32_t rgbOf(const QColor& color) { return color.rgb() & 0xFFFFFFu; }

// Text whose anchor is its start, middle or end, on `baseline`.
enum class Anchor { Start, Middle, End };
// Shifts only x by the text's advance in the painter's current font; y stays the baseline.
// Example: a 40-pixel-wide label anchored Middle at x = 100 starts at 80.
void drawText(QPainter& painter, QPointF at, Anchor anchor, const QString& text) {
    const qreal width = QFontMetricsF(painter.font()).horizontalAdvance(text);
    if (anchor == Anchor::Middle) at.rx() -= width / 2;
    if (anchor == Anchor::End) at.rx() -= width;
    painter.drawText(at, text);
}

// Takes the font by value, so the painter's original font stays intact for later sizes: paintChart
// derives both the 16-pixel bold title and the 12-pixel text from it.
QFont sized(QFont font, int pixels, bool bold = false) {
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Each shape fills `box`: the triangle's apex is at the top middle with its base along the bottom,
// and the diamond touches the midpoint of each side.
void drawShape(QPainter& painter, MarkerShape shape, const QRectF& box) {
    const QPointF c = box.center();
    switch (shape) {
        case MarkerShape::Circle:
            painter.drawEllipse(box);
            break;
        case MarkerShape::Square:
            // Inset by half a pixel so the 1-pixel outline lies on whole pixels inside the box.
            painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
            break;
        case MarkerShape::Triangle:
            painter.drawPolygon(
                QPolygonF{QPointF(c.x(), box.top()), box.bottomRight(), box.bottomLeft()});
            break;
        case MarkerShape::Diamond:
            painter.drawPolygon(QPolygonF{QPointF(c.x(), box.top()), QPointF(box.right(), c.y()),
                                          QPointF(c.x(), box.bottom()),
                                          QPointF(box.left(), c.y())});
            break;
    }
}

// On a light chart the outline is the fill darkened by a factor of 140. On a dark chart,
// darker(100) returns the fill itself, so no separate ring shows.
void setMarkPen(QPainter& painter, const QColor& fill, bool dark) {
    painter.setPen(QPen(fill.darker(dark ? 100 : 140), 1));
    painter.setBrush(fill);
}

// Draws in this order: grid lines in the rule colour, then tick labels in ink, then the frame over
// the grid's ends, then the titles. Labels are appended to painted.labels in x, y, y2 order.
void paintAxes(QPainter& painter, const ChartLayout& layout, const ChartColors& colors,
               PaintedChart& painted) {
    const ChartBox& plot = layout.plot;
    const QColor ink = rgb(colors.ink);
    painter.setPen(QPen(rgb(colors.rule), 1));
    for (const ChartTick& tick : layout.x.ticks) {
        const double x = layout.atX(tick.value);
        painter.drawLine(QPointF(x, plot.top), QPointF(x, plot.bottom()));
    }
    for (const ChartTick& tick : layout.y.ticks) {
        const double y = layout.atY(layout.y, tick.value);
        painter.drawLine(QPointF(plot.left, y), QPointF(plot.right(), y));
    }
    painter.setPen(ink);
    for (const ChartTick& tick : layout.x.ticks) {
        drawText(painter, {layout.atX(tick.value), plot.bottom() + kTickLabelBelowPlot},
                 Anchor::Middle, shownText(tick.label));
        painted.labels.push_back(tick.label);
    }
    for (const ChartTick& tick : layout.y.ticks) {
        drawText(
            painter,
            {plot.left - kTickLabelBesidePlot, layout.atY(layout.y, tick.value) + kTickLabelDown},
            Anchor::End, shownText(tick.label));
        painted.labels.push_back(tick.label);
    }
    if (layout.y2) {
        for (const ChartTick& tick : layout.y2->ticks) {
            drawText(painter,
                     {plot.right() + kTickLabelBesidePlot,
                      layout.atY(*layout.y2, tick.value) + kTickLabelDown},
                     Anchor::Start, shownText(tick.label));
            painted.labels.push_back(tick.label);
        }
    }
    // Without clearing the brush, drawRect would fill the plot and cover the grid just drawn.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(plot.left, plot.top, plot.width, plot.height));
    drawText(painter, {plot.left + plot.width / 2, plot.bottom() + kAxisTitleBelowPlot},
             Anchor::Middle, shownText(layout.x.title));
    const double middle = plot.top + plot.height / 2;
    // Rotates about a point at the plot's mid-height and centres the title there. At -90 degrees
    // the left title reads bottom to top; at +90 the right title reads top to bottom.
    auto turned = [&](double x, double degrees, const std::string& title) {
        painter.save();
        painter.translate(x, middle);
        painter.rotate(degrees);
        drawText(painter, {0, 0}, Anchor::Middle, shownText(title));
        painter.restore();
    };
    turned(kAxisTitleBesidePicture, -90, layout.y.title);
    // The second title's x is measured in from the picture's right edge.
    if (layout.y2) turned(layout.width - kSecondAxisTitleBesidePicture, 90, layout.y2->title);
}

// Runs two passes, so every line lies under every mark. Lines are clipped to the plot, but marks
// are not: layout.marks alone decides which are drawn, whole.
void paintSeries(QPainter& painter, const ChartData& chart, const ChartLayout& layout,
                 const ChartColors& colors, const std::vector<QImage>& marks,
                 PaintedChart& painted) {
    const ChartBox& plot = layout.plot;
    const QRectF onPlot(plot.left, plot.top, plot.width, plot.height);
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        const ChartSeries& series = chart.series[s];
        // A polyline needs at least two points; a series without a line is drawn by its marks
        // alone.
        if (!series.shown || !series.line || series.points.size() < 2) continue;
        const ChartAxis& axis = layout.yOf(series);
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(series.points.size()));
        for (const ChartPoint& point : series.points) {
            line.append(QPointF(layout.atX(point.x), layout.atY(axis, point.y)));
        }
        QPen pen(rgb(seriesRgb(series.color, colors.dark)), 2);
        // A line-only series is dashed, matching the dashed key paintLegend draws for it.
        if (!series.markers) pen.setDashPattern({3, 2});
        // The save and restore keep the plot clip from carrying over to the marks pass.
        painter.save();
        painter.setClipRect(onPlot);
        painter.setPen(pen);
        painter.drawPolyline(line);
        painter.restore();
    }
    // Marks whole, over the plot's edge where they must be.
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        const ChartSeries& series = chart.series[s];
        // Series past the end of `marks` have no image and are skipped rather than indexed out of
        // range.
        if (!series.shown || !series.markers || s >= marks.size()) continue;
        const QImage& mark = marks[s];
        const QSizeF size = mark.deviceIndependentSize();
        const QPointF half(size.width() / 2, size.height() / 2);
        const ChartAxis& axis = layout.yOf(series);
        // The axes are linear: where zero and one lie place every value.
        const double x0 = layout.atX(0);
        const double perX = layout.atX(1) - x0;
        const double y0 = layout.atY(axis, 0);
        // Example: atX(0) = 50 and atX(1) = 53 give perX = 3, so a point at x = 10 lands at pixel
        // 80.
        const double perY = layout.atY(axis, 1) - y0;
        for (const ChartPoint& point : series.points) {
            const double x = x0 + point.x * perX;
            const double y = y0 + point.y * perY;
            if (!layout.marks(x, y)) continue;
            painter.drawImage(QPointF(x, y) - half, mark);
            // Counts only the marks actually stamped, not the series' points.
            ++painted.marks;
        }
    }
}

// The key sits at entry.x: a mark centred 6 pixels right and 4 up from the baseline, or a 14-pixel
// dashed line. The name is drawn at entry.nameX in ink.
void paintLegend(QPainter& painter, const ChartData& chart, const ChartLayout& layout,
                 const ChartColors& colors) {
    const double baseline = layout.legendBaseline;
    for (const LegendEntry& entry : layout.legend) {
        const ChartSeries& series = chart.series[entry.series];
        painter.save();
        if (!series.shown) painter.setOpacity(kDimmed);
        const QColor colour = rgb(seriesRgb(series.color, colors.dark));
        if (series.markers) {
            setMarkPen(painter, colour, colors.dark);
            const QPointF centre(entry.x + 6, baseline - 4);
            drawShape(
                painter, series.marker,
                QRectF(centre - QPointF(kKeySize / 2, kKeySize / 2), QSizeF(kKeySize, kKeySize)));
        } else {
            QPen pen(colour, 2);
            pen.setDashPattern({3, 2});
            painter.setPen(pen);
            painter.drawLine(QPointF(entry.x, baseline - 4), QPointF(entry.x + 14, baseline - 4));
        }
        painter.setPen(rgb(colors.ink));
        drawText(painter, {entry.nameX, baseline}, Anchor::Start, shownText(series.name));
        // Also undoes the dimming opacity before the next entry.
        painter.restore();
    }
}

}  // namespace

// Background and ink come from the palette's Base and Text. Darkness is judged from Window
// instead.
ChartColors chartColors(const QPalette& palette) {
    ChartColors colors;
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    colors.background = rgbOf(base);
    colors.ink = rgbOf(text);
    // Grid lines a sixth of the way from the background to the text.
    const auto between = [](int from, int to) { return from + (to - from) / 6; };
    colors.rule = rgbOf(QColor(between(base.red(), text.red()), between(base.green(), text.green()),
                               between(base.blue(), text.blue())));
    colors.dark = palette.color(QPalette::Window).lightness() < 128;
    return colors;
}

QImage markImage(MarkerShape shape, std::uint32_t rgbValue, bool dark, double size,
                 double pixelRatio) {
    // Example: size 9 at ratio 1.5 gives ceil(13.5) = 14 device pixels a side. The device pixel
    // ratio then lets the shape be drawn in logical units.
    const int side = static_cast<int>(std::ceil(size * pixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A transparent fill lets the plot show through the corners around the shape.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    setMarkPen(painter, rgb(rgbValue), dark);
    // Insetting the box half a pixel on each side keeps the antialiased outline inside the image.
    drawShape(painter, shape, QRectF(0.5, 0.5, size - 1, size - 1));
    return image;
}

PaintedChart paintChart(QPainter& painter, const ChartData& chart, const ChartLayout& layout,
                        const ChartColors& colors, const std::vector<QImage>& marks) {
    PaintedChart painted;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Covers the whole picture, which a widget with an opaque paint event relies on.
    painter.fillRect(QRectF(0, 0, layout.width, layout.height), rgb(colors.background));
    const QFont font = painter.font();
    painter.setPen(rgb(colors.ink));
    painter.setFont(sized(font, 16, true));
    painted.title = shownText(chart.title);
    drawText(painter, {layout.width / 2.0, kChartTitleBaseline}, Anchor::Middle, painted.title);
    const ChartBox& plot = layout.plot;
    // The empty message is still drawn in the 16-pixel bold title font, since the font changes
    // only in the other branch.
    if (layout.empty) {
        drawText(painter, {layout.width / 2.0, plot.top + plot.height / 2}, Anchor::Middle,
                 QStringLiteral("No races to chart"));
    } else {
        painter.setFont(sized(font, 12));
        paintAxes(painter, layout, colors, painted);
        paintSeries(painter, chart, layout, colors, marks, painted);
        paintLegend(painter, chart, layout, colors);
    }
    // The note is drawn even when the layout is empty, always in the 12-pixel font and in ink.
    painter.setFont(sized(font, 12));
    painter.setPen(rgb(colors.ink));
    if (!layout.note.empty()) {
        drawText(painter, {plot.left, layout.noteBaseline}, Anchor::Start, shownText(layout.note));
    }
    // Restores every painter setting changed here, so a caller's painter is left as it was given.
    painter.restore();
    return painted;
}

}  // namespace hoofmark
