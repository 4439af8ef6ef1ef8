// The marks of the chart's point-only series, drawn by one graphics item over the
// plot. Qt Charts works out a line series' outline and a hit shape for every
// point whenever the series, its axes or the zoom change: tens of milliseconds a
// thousand points, all of it in one event. This item keeps no geometry at all; it
// maps each race's values to the plot as it paints, stamping the series' marker
// image, so a chart of a whole game is redrawn, zoomed and scrolled in a paint.
#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <vector>

#include "ChartData.h"

class QChart;
class QXYSeries;

namespace hoofmark {

class ChartMarks final : public QGraphicsItem {
  public:
    // Drawn over the plot of `chart`, and removed with it.
    explicit ChartMarks(QChart* chart);

    // The marks of `points`, on the axes `series` is attached to (a series of Qt
    // Charts without points of its own, for the axes, its legend entry and whether
    // it is shown), stamped with `marker`. `points` must outlive the marks.
    void add(const std::vector<ChartPoint>* points, QXYSeries* series, QImage marker);
    void setMarker(const QXYSeries* series, QImage marker);
    void clear();
    // The marks held, shown or hidden: one a race.
    int count() const;
    // The plot moved or was resized: the bounds follow.
    void plotChanged();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    struct Marks final {
        const std::vector<ChartPoint>* points;
        QXYSeries* series;
        QImage marker;
    };
    QChart* chart_;
    std::vector<Marks> marks_;
    QRectF bounds_;
};

}  // namespace hoofmark
