// The chart window: the listed rows drawn by our own plot (ChartPlot) as the
// chart's layout lays them out, a line of help on the mouse and keys, and Save
// Image, which writes what is shown as PNG or SVG. A series the player hid stays
// hidden when the chart is drawn anew (a sort, a new search), and the note says so.
#pragma once

#include <QWidget>
#include <set>
#include <string>

#include "ChartData.h"

class QLabel;
class QPushButton;

namespace hoofmark {

class ChartPlot;

class ChartWindow final : public QWidget {
    Q_OBJECT
  public:
    explicit ChartWindow(QWidget* parent = nullptr);

    // Draws `chart` in place of the chart shown, all of it.
    void showChart(ChartData chart);
    // The chart as shown: its series hidden or not.
    const ChartData& chartData() const;
    ChartPlot* plot() const { return plot_; }

    // Writes the chart as it is shown: SVG when the name ends in .svg (vector
    // shapes, as the command line writes it, at the plot's size), else PNG. False
    // when the file could not be written.
    bool saveImage(const QString& path);

  signals:
    // A mark was clicked: the grid row it stands for.
    void rowClicked(int gridRow);

  private:
    // Writes the image as saveImage does; empty when written, else why not.
    QString writeImage(const QString& path);
    void saveImageAs();
    void seriesToggled(std::size_t series);

    ChartPlot* plot_ = nullptr;
    std::set<std::string> hidden_;  // the names of the series the player hid
    QPushButton* saveButton_ = nullptr;
};

}  // namespace hoofmark
