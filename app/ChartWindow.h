// The chart window: the listed rows drawn with Qt Charts as ChartData lays them
// out. Hovering a point names its race, clicking it asks for its grid row; the
// wheel and a dragged rectangle zoom, a double-click shows the whole chart again;
// a click on a legend entry hides or shows its series.
#pragma once

#include <QChart>
#include <QWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChartData.h"

class QAbstractAxis;
class QChartView;
class QLabel;
class QPushButton;
class QXYSeries;

namespace hoofmark {

class ChartAxes;
class ChartMarks;
class ChartView;

class ChartWindow final : public QWidget {
    Q_OBJECT
  public:
    explicit ChartWindow(QWidget* parent = nullptr);
    ~ChartWindow() override;

    // Draws `chart` in place of the chart shown.
    void showChart(ChartData chart);
    const ChartData& chartData() const { return data_; }
    QChart* chart() const { return chart_; }
    QChartView* chartView() const;
    // The marks drawn, of series shown or hidden: one a race charted.
    int marksDrawn() const;

    // Writes the chart as it is shown: SVG when the name ends in .svg (vector
    // shapes, as the command line writes it), else PNG. False when the file could
    // not be written.
    bool saveImage(const QString& path);

    // The point drawn nearest `at` (chart view coordinates) within a few pixels,
    // and where a point is drawn; for the view's hover and click, and for tests.
    const ChartPoint* pointAt(QPointF at) const;
    QPointF positionOf(const ChartPoint& point) const;

  signals:
    // A point was clicked: the grid row it stands for.
    void rowClicked(int gridRow);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void saveImageAs();
    // Theme and series colours for the palette in use, light or dark.
    bool dark() const;
    void applyPalette();
    void styleAxis(QAbstractAxis* axis) const;
    void styleSeries(QXYSeries* series, const ChartSeries& given) const;
    void styleLegendEntry(std::size_t series);
    // A click on a legend entry: hides its series, or shows it again.
    void toggleSeries(std::size_t series);

    ChartData data_;
    QChart* chart_ = nullptr;
    std::unique_ptr<ChartAxes> axes_;
    ChartMarks* marks_ = nullptr;  // an item of the chart's, which owns it
    ChartView* view_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* empty_ = nullptr;
    std::set<std::string> hidden_;  // the names of the series the player hid
    QPushButton* saveButton_ = nullptr;
    // Drawn series, one per ChartData series, and each one's points by x for
    // finding the point under the mouse.
    std::vector<QXYSeries*> drawn_;
    std::vector<std::vector<int>> byX_;
    bool styling_ = false;
};

}  // namespace hoofmark
