// A chart's layout painted with QPainter: background, grid lines, ticks, titles,
// lines, one mark a race, the legend and the note, where the layout puts them and
// in the colours the SVG of it is written with.
#pragma once

#include <QImage>
#include <QPalette>
#include <QString>
#include <string>
#include <vector>

#include "ChartLayout.h"
#include "ChartSvg.h"

class QPainter;

namespace hoofmark {

inline constexpr double kMarkSize = 9;  // pixels across a race's mark in the window

// The chart's colours for a palette: its base and text, a light or dark chart.
ChartColors chartColors(const QPalette& palette);

// A mark drawn once as an image, sharp at `pixelRatio` device pixels a pixel:
// the plot stamps it at every race of its series.
QImage markImage(MarkerShape shape, std::uint32_t rgb, bool dark, double size, double pixelRatio);

// What a paint put on the picture, as a saved SVG holds it too.
struct PaintedChart final {
    QString title;                    // as painted: outside text as plain text
    std::vector<std::string> labels;  // tick labels of every axis, in order
    int marks = 0;                    // races' marks on the plot
};

// Paints `layout` of `chart`; `marks` holds a mark image for each series.
PaintedChart paintChart(QPainter& painter, const ChartData& chart, const ChartLayout& layout,
                        const ChartColors& colors, const std::vector<QImage>& marks);

}  // namespace hoofmark
