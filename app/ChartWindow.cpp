// The chart window.
#include "ChartWindow.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <sstream>

#include "ChartPlot.h"
#include "ChartSvg.h"
#include "SaveTarget.h"
#include "Searches.h"

namespace hoofmark {

// With Qt::Window the widget is a window of its own, even though it has a parent.
ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("ChartWindow");
    setWindowTitle(QStringLiteral("Hoofmark - Chart"));
    plot_ = new ChartPlot(this);
    connect(plot_, &ChartPlot::rowClicked, this, &ChartWindow::rowClicked);
    // The plot changes the series' shown flag before it emits this, so seriesToggled reads the new
    // state.
    connect(plot_, &ChartPlot::seriesToggled, this, &ChartWindow::seriesToggled);

    auto* hint = new QLabel(
        QStringLiteral("Click a mark to select its row, a legend entry (or keys 1 to 9) to hide "
                       "or show its series. Drag or turn the wheel to zoom, + and - too; drag "
                       "with the right button or use the arrow keys to move; double-click or "
                       "Home to see it all."),
        this);
    hint->setObjectName("ChartHint");
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    saveButton_ = new QPushButton(QStringLiteral("Save &Image..."), this);
    saveButton_->setObjectName("SaveImage");
    connect(saveButton_, &QPushButton::clicked, this, &ChartWindow::saveImageAs);

    auto* under = new QHBoxLayout;
    under->addWidget(hint, 1);
    // Aligned to the bottom, the button stays beside the hint's last line when the hint wraps.
    under->addWidget(saveButton_, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot_, 1);
    layout->addLayout(under);
    // Focus given to the window reaches the plot, which takes the arrow, +, -, Home and 1 to 9
    // keys.
    setFocusProxy(plot_);
    resize(820, 600);
}

const ChartData& ChartWindow::chartData() const { return plot_->chart(); }

void ChartWindow::showChart(ChartData chart) {
    // A series the player hid stays hidden; the note names it.
    for (ChartSeries& series : chart.series) series.shown = !hidden_.contains(series.name);
    plot_->setChart(std::move(chart));
}

void ChartWindow::seriesToggled(std::size_t s) {
    // at() throws when the index is not a series of the shown chart.
    const ChartSeries& series = plot_->chart().series.at(s);
    if (series.shown) {
        hidden_.erase(series.name);
    } else {
        hidden_.insert(series.name);
    }
}

// writeImage returns an empty string on success.
bool ChartWindow::saveImage(const QString& path) { return writeImage(path).isEmpty(); }

QString ChartWindow::writeImage(const QString& path) {
    // saveWholeFile refuses what is no regular file (a FIFO would hold the window
    // for good) before it opens anything.
    std::string bytes;
    // The match ignores case, so ".SVG" also writes SVG; any other name, such as "chart.jpg", gets
    // PNG bytes.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        // Vector shapes, as the command line writes its chart, of what is shown:
        // the plot's size and zoom, the series not hidden, the note and colours.
        std::ostringstream svg;
        // The SVG is built from the chart data and its layout, not from pixels.
        writeChartSvg(plot_->chart(), plot_->layout(), svg, plot_->colors());
        bytes = svg.str();
    } else {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // grab() renders the plot as it is painted now. On failure the reason is returned and
        // nothing is written.
        if (!plot_->grab().save(&buffer, "PNG"))
            return QStringLiteral("the picture could not be made");
        bytes.assign(png.constData(), static_cast<std::size_t>(png.size()));
    }
    return saveWholeFile(path, bytes);
}

void ChartWindow::saveImageAs() {
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Image"), QStringLiteral("hoofmark-chart.png"),
        QStringLiteral("PNG image (*.png);;SVG image (*.svg)"), &filter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    // A suffix is added only when the name has none, and it is chosen from the filter the player
    // picked.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += filter.contains(QStringLiteral("svg")) ? QStringLiteral(".svg")
                                                       : QStringLiteral(".png");
    }
    if (const QString problem = writeImage(path); !problem.isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kErrorTitle),
                        QStringLiteral("The chart could not be written to ") + path +
                            QStringLiteral(" (") + problem + QStringLiteral(")."),
                        QMessageBox::Ok, this);
        // Plain text keeps the path and the reason from being read as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

}  // namespace hoofmark
