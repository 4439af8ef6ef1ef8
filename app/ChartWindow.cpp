// The chart window.
#include "ChartWindow.h"

#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChartView>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ChartView.h"
#include "Searches.h"
#include "ShownText.h"

namespace hoofmark {

namespace {

constexpr double kHitRadius = 6;  // pixels from a point's centre that still hit it
constexpr qreal kMarkerSize = 9;

QColor colorOf(SeriesColor color, bool dark) {
    return QColor::fromRgb(static_cast<QRgb>(seriesRgb(color, dark)));
}

// A marker drawn once as an image: the chart stamps it at every point of its
// series rather than keeping a graphics item per point, which makes a chart of
// tens of thousands of races draw in a blink.
QImage markerImage(MarkerShape shape, const QColor& fill, const QColor& edge, qreal size,
                   qreal pixelRatio) {
    const int side = static_cast<int>(std::ceil(size * pixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    const QRectF box(0.5, 0.5, size - 1, size - 1);
    const QPointF c = box.center();
    switch (shape) {
        case MarkerShape::Circle:
            painter.drawEllipse(box);
            break;
        case MarkerShape::Square:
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
    return image;
}

// An axis of the chart as ChartData gives it: values with their round bounds and
// ticks, or named values (1st, 2nd, 3rd) at their places.
QAbstractAxis* makeAxis(const ChartAxis& given) {
    QValueAxis* axis = nullptr;
    if (given.named) {
        auto* named = new QCategoryAxis;
        named->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        named->setStartValue(given.min);
        for (const ChartTick& tick : given.ticks) {
            named->append(shownMarkup(tick.label), tick.value);
        }
        axis = named;
    } else {
        axis = new QValueAxis;
        axis->setTickCount(std::max(2, static_cast<int>(given.ticks.size())));
        axis->setLabelFormat(QStringLiteral("%.") + QString::number(given.decimals) +
                             QStringLiteral("f"));
    }
    axis->setRange(given.min, given.max);
    axis->setReverse(given.reversed);
    axis->setTitleText(shownMarkup(given.title));
    return axis;
}

}  // namespace

ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("ChartWindow");
    setWindowTitle(QStringLiteral("Hoofmark - Chart"));
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    // Labels in the user's number format, ungrouped as the grid shows numbers.
    QLocale numbers = QLocale::system();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    chart_->setLocale(numbers);
    chart_->setLocalizeNumbers(true);
    view_ = new ChartView(chart_, this);

    note_ = new QLabel(this);
    note_->setObjectName("ChartNote");
    note_->setTextFormat(Qt::PlainText);
    auto* hint = new QLabel(
        QStringLiteral("Wheel or drag to zoom, double-click to see it all; click a point to "
                       "select its row."),
        this);
    hint->setTextFormat(Qt::PlainText);
    hint->setEnabled(false);
    saveButton_ = new QPushButton(QStringLiteral("Save &Image..."), this);
    saveButton_->setObjectName("SaveImage");
    connect(saveButton_, &QPushButton::clicked, this, &ChartWindow::saveImageAs);

    auto* under = new QHBoxLayout;
    auto* words = new QVBoxLayout;
    words->addWidget(note_);
    words->addWidget(hint);
    under->addLayout(words, 1);
    under->addWidget(saveButton_, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(under);
    resize(820, 600);
    applyPalette();
}

ChartWindow::~ChartWindow() = default;

QChartView* ChartWindow::chartView() const { return view_; }

void ChartWindow::showChart(ChartData chart) {
    data_ = std::move(chart);
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    drawn_.clear();
    byX_.clear();
    // Qt Charts reads its titles, axis titles and legend as markup.
    chart_->setTitle(shownMarkup(data_.title));
    note_->setText(QString::fromStdString(data_.note()));
    note_->setVisible(!data_.note().empty());

    QAbstractAxis* x = makeAxis(data_.x);
    QAbstractAxis* y = makeAxis(data_.y);
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    QAbstractAxis* y2 = nullptr;
    if (data_.y2) {
        y2 = makeAxis(*data_.y2);
        chart_->addAxis(y2, Qt::AlignRight);
    }
    for (QAbstractAxis* axis : chart_->axes()) styleAxis(axis);
    for (const ChartSeries& given : data_.series) {
        // Every series a line series, points and all: Qt Charts keeps a graphics
        // item per point of a scatter series, which takes seconds for thousands of
        // races, and draws a line series' points as it paints. Races that are only
        // points are a line series without its line.
        auto* series = new QLineSeries;
        series->setPointsVisible(given.markers);
        series->setMarkerSize(kMarkerSize);
        series->setName(shownMarkup(given.name));
        // Styled before it holds points, so that no marker is made to be thrown away.
        styleSeries(series, given);
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(given.points.size()));
        for (const ChartPoint& point : given.points) points.append(QPointF(point.x, point.y));
        series->replace(points);
        chart_->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(given.rightAxis && y2 ? y2 : y);
        drawn_.push_back(series);

        std::vector<int> order(given.points.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&given](int a, int b) {
            return given.points[static_cast<std::size_t>(a)].x <
                   given.points[static_cast<std::size_t>(b)].x;
        });
        byX_.push_back(given.markers ? std::move(order) : std::vector<int>());
    }
}

const ChartPoint* ChartWindow::pointAt(QPointF at) const {
    const QPointF onChart = chart_->mapFromScene(view_->mapToScene(at.toPoint()));
    if (!chart_->plotArea()
             .adjusted(-kHitRadius, -kHitRadius, kHitRadius, kHitRadius)
             .contains(onChart)) {
        return nullptr;
    }
    const ChartPoint* nearest = nullptr;
    double nearestSquared = kHitRadius * kHitRadius;
    for (std::size_t s = 0; s < drawn_.size(); ++s) {
        const std::vector<int>& order = byX_[s];
        if (order.empty() || !drawn_[s]->isVisible()) continue;
        const ChartSeries& given = data_.series[s];
        // The values a hit radius either side of the mouse, on this series' axes.
        const QPointF low =
            chart_->mapToValue(onChart - QPointF(kHitRadius, kHitRadius), drawn_[s]);
        const QPointF high =
            chart_->mapToValue(onChart + QPointF(kHitRadius, kHitRadius), drawn_[s]);
        const QPointF centre = chart_->mapToValue(onChart, drawn_[s]);
        const double xPerPixel = (high.x() - low.x()) / (2 * kHitRadius);
        const double yPerPixel = (high.y() - low.y()) / (2 * kHitRadius);
        if (xPerPixel <= 0 || yPerPixel == 0) continue;
        auto first = std::lower_bound(order.begin(), order.end(), low.x(), [&](int i, double v) {
            return given.points[static_cast<std::size_t>(i)].x < v;
        });
        for (auto it = first; it != order.end(); ++it) {
            const ChartPoint& point = given.points[static_cast<std::size_t>(*it)];
            if (point.x > high.x()) break;
            const double dx = (point.x - centre.x()) / xPerPixel;
            const double dy = (point.y - centre.y()) / yPerPixel;
            const double squared = dx * dx + dy * dy;
            // The last drawn lies on top: it wins a tie.
            if (squared <= nearestSquared) {
                nearestSquared = squared;
                nearest = &point;
            }
        }
    }
    return nearest;
}

QPointF ChartWindow::positionOf(const ChartPoint& point) const {
    for (std::size_t s = 0; s < drawn_.size(); ++s) {
        const std::vector<ChartPoint>& points = data_.series[s].points;
        if (points.empty() || &point < points.data() || &point >= points.data() + points.size()) {
            continue;
        }
        const QPointF onChart = chart_->mapToPosition(QPointF(point.x, point.y), drawn_[s]);
        return view_->mapFromScene(chart_->mapToScene(onChart));
    }
    return {};
}

bool ChartWindow::saveImage(const QString& path) {
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QFile::remove(path);
        {
            QSvgGenerator svg;
            svg.setFileName(path);
            svg.setSize(view_->size());
            svg.setViewBox(QRect(QPoint(), view_->size()));
            // Written into the file as it is given: escaped here for XML.
            svg.setTitle(shownText(data_.title).toHtmlEscaped());
            QPainter painter;
            if (!painter.begin(&svg)) return false;
            view_->render(&painter);
            if (!painter.end()) return false;
        }
        const QFileInfo written(path);
        return written.exists() && written.size() > 0;
    }
    return view_->grab().save(path, "PNG");
}

void ChartWindow::saveImageAs() {
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Image"), QStringLiteral("hoofmark-chart.png"),
        QStringLiteral("PNG image (*.png);;SVG image (*.svg)"), &filter);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) {
        path += filter.contains(QStringLiteral("svg")) ? QStringLiteral(".svg")
                                                       : QStringLiteral(".png");
    }
    if (!saveImage(path)) {
        QMessageBox box(
            QMessageBox::NoIcon, QString::fromLatin1(kErrorTitle),
            QStringLiteral("The chart could not be written to ") + path + QStringLiteral("."),
            QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

void ChartWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !styling_) applyPalette();
}

bool ChartWindow::dark() const { return palette().color(QPalette::Window).lightness() < 128; }

void ChartWindow::applyPalette() {
    // A theme sets the chart's colours, fonts and the series' pens anew.
    styling_ = true;
    chart_->setTheme(dark() ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart_->setBackgroundBrush(palette().brush(QPalette::Base));
    chart_->setTitleBrush(palette().brush(QPalette::Text));
    chart_->legend()->setLabelColor(palette().color(QPalette::Text));
    for (QAbstractAxis* axis : chart_->axes()) styleAxis(axis);
    for (std::size_t s = 0; s < drawn_.size(); ++s) styleSeries(drawn_[s], data_.series[s]);
    styling_ = false;
}

void ChartWindow::styleAxis(QAbstractAxis* axis) const {
    axis->setLabelsColor(palette().color(QPalette::Text));
    axis->setTitleBrush(palette().brush(QPalette::Text));
}

void ChartWindow::styleSeries(QXYSeries* series, const ChartSeries& given) const {
    const QColor color = colorOf(given.color, dark());
    const QColor edge = color.darker(dark() ? 100 : 140);
    QPen pen(color, 2);
    if (!given.line) pen.setStyle(Qt::NoPen);
    if (!given.markers) pen.setStyle(Qt::DashLine);
    series->setPen(pen);
    if (given.markers) {
        series->setLightMarker(
            markerImage(given.marker, color, edge, kMarkerSize, devicePixelRatio()));
    }
}

}  // namespace hoofmark
