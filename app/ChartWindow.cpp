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
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "ChartAxes.h"
#include "ChartMarks.h"
#include "ChartSvg.h"
#include "ChartView.h"
#include "Searches.h"
#include "ShownText.h"

namespace hoofmark {

namespace {

constexpr double kHitRadius = 6;  // pixels from a point's centre that still hit it
constexpr qreal kMarkerSize = 9;
constexpr qreal kDimmed = 0.35;  // opacity of a hidden series' legend entry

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

}  // namespace

ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("ChartWindow");
    setWindowTitle(QStringLiteral("Hoofmark - Chart"));
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    axes_ = std::make_unique<ChartAxes>(chart_);
    marks_ = new ChartMarks(chart_);
    connect(chart_, &QChart::plotAreaChanged, this, [this] { marks_->plotChanged(); });
    view_ = new ChartView(chart_, this);
    // Said over the plot when no race is drawn, instead of bare axes.
    empty_ = new QLabel(QStringLiteral("No races to chart"), view_->viewport());
    empty_->setObjectName("NoRaces");
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont larger = empty_->font();
    if (larger.pointSizeF() > 0) larger.setPointSizeF(larger.pointSizeF() * 1.5);
    empty_->setFont(larger);
    auto* over = new QVBoxLayout(view_->viewport());
    over->addWidget(empty_, 0, Qt::AlignCenter);
    empty_->hide();

    note_ = new QLabel(this);
    note_->setObjectName("ChartNote");
    note_->setTextFormat(Qt::PlainText);
    auto* hint = new QLabel(
        QStringLiteral("Wheel or drag to zoom, double-click to see it all; click a point to "
                       "select its row, a legend entry to hide or show its series."),
        this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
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

int ChartWindow::marksDrawn() const {
    int marks = marks_->count();
    for (const QXYSeries* series : drawn_) {
        if (series->pointsVisible()) marks += static_cast<int>(series->count());
    }
    return marks;
}

void ChartWindow::showChart(ChartData chart) {
    marks_->clear();
    data_ = std::move(chart);
    chart_->removeAllSeries();
    drawn_.clear();
    byX_.clear();
    // Qt Charts reads its titles, axis titles and legend as markup.
    chart_->setTitle(shownMarkup(data_.title));
    note_->setText(QString::fromStdString(data_.note()));
    note_->setVisible(!data_.note().empty());

    axes_->setUp(data_);
    for (QCategoryAxis* axis : {axes_->x(), axes_->y(), axes_->y2()}) {
        if (axis) connect(axis, &QValueAxis::rangeChanged, this, [this] { marks_->update(); });
    }
    const bool empty = data_.races == 0;
    empty_->setVisible(empty);
    for (QAbstractAxis* axis : chart_->axes()) {
        styleAxis(axis);
        axis->setVisible(!empty);
    }
    for (std::size_t s = 0; s < data_.series.size(); ++s) {
        ChartSeries& given = data_.series[s];
        // Every series a line series: Qt Charts keeps a graphics item per point of
        // a scatter series, which takes seconds for thousands of races. Races that
        // are only points (thousands in a week search) are a line series without
        // line or points, for the axes and the legend, and our marks item stamps
        // them; a line keeps its points, and its marks, in Qt Charts.
        const bool stamped = given.markers && !given.line;
        auto* series = new QLineSeries;
        series->setPointsVisible(given.markers);
        series->setMarkerSize(kMarkerSize);
        series->setName(shownMarkup(given.name));
        // A series the player hid stays hidden when the chart is drawn again.
        given.shown = !hidden_.contains(given.name);
        series->setVisible(given.shown);
        // Styled before it holds points, so that no marker is made to be thrown away.
        styleSeries(series, given);
        if (!stamped) {
            QList<QPointF> points;
            points.reserve(static_cast<qsizetype>(given.points.size()));
            for (const ChartPoint& point : given.points) points.append(QPointF(point.x, point.y));
            series->replace(points);
        }
        chart_->addSeries(series);
        series->attachAxis(axes_->x());
        series->attachAxis(given.rightAxis && axes_->y2() ? axes_->y2() : axes_->y());
        drawn_.push_back(series);
        if (stamped) marks_->add(&given.points, series, series->lightMarker());

        std::vector<int> order(given.points.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&given](int a, int b) {
            return given.points[static_cast<std::size_t>(a)].x <
                   given.points[static_cast<std::size_t>(b)].x;
        });
        byX_.push_back(given.markers ? std::move(order) : std::vector<int>());

        for (QLegendMarker* marker : chart_->legend()->markers(series)) {
            connect(marker, &QLegendMarker::clicked, this, [this, s] { toggleSeries(s); });
        }
        styleLegendEntry(s);
    }
}

void ChartWindow::toggleSeries(std::size_t s) {
    if (s >= drawn_.size()) return;
    ChartSeries& given = data_.series[s];
    given.shown = !given.shown;
    if (given.shown) {
        hidden_.erase(given.name);
    } else {
        hidden_.insert(given.name);
    }
    drawn_[s]->setVisible(given.shown);
    styleSeries(drawn_[s], given);
    styleLegendEntry(s);
}

void ChartWindow::styleLegendEntry(std::size_t s) {
    // Hiding a series hides its legend entry too: kept, dimmed, to be clicked again.
    const bool shown = data_.series[s].shown;
    QColor text = palette().color(QPalette::Text);
    if (!shown) text.setAlphaF(kDimmed);
    for (QLegendMarker* marker : chart_->legend()->markers(drawn_[s])) {
        marker->setVisible(true);
        marker->setLabelBrush(text);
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
        // Vector shapes, as the command line writes its chart, of what is shown:
        // the range zoomed to, the series not hidden, and the note.
        ChartData shown = data_;
        axes_->showing(shown);
        std::ostringstream svg;
        writeChartSvg(shown, svg);
        const std::string bytes = svg.str();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return file.commit();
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
    for (std::size_t s = 0; s < drawn_.size(); ++s) {
        styleSeries(drawn_[s], data_.series[s]);
        styleLegendEntry(s);
    }
    styling_ = false;
}

void ChartWindow::styleAxis(QAbstractAxis* axis) const {
    axis->setLabelsColor(palette().color(QPalette::Text));
    axis->setTitleBrush(palette().brush(QPalette::Text));
}

void ChartWindow::styleSeries(QXYSeries* series, const ChartSeries& given) const {
    QColor color = colorOf(given.color, dark());
    QColor edge = color.darker(dark() ? 100 : 140);
    if (!given.shown) {
        // Only its legend entry shows: dimmed.
        color.setAlphaF(kDimmed);
        edge.setAlphaF(kDimmed);
    }
    QPen pen(color, 2);
    if (!given.line) pen.setStyle(Qt::NoPen);
    if (!given.markers) pen.setStyle(Qt::DashLine);
    series->setPen(pen);
    if (given.markers) {
        const QImage marker =
            markerImage(given.marker, color, edge, kMarkerSize, devicePixelRatio());
        series->setLightMarker(marker);
        marks_->setMarker(series, marker);
    }
}

}  // namespace hoofmark
