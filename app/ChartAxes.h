// The chart window's axes. Each is a category axis whose labels we write, at
// round values (1, 2, 2.5 or 5 times a power of ten apart) made anew whenever
// its range changes, and purses with the locale's digit grouping, which Qt's
// value axis, printf-like, cannot show. A zoom or scroll stops at the values
// drawn and a small margin (ChartAxis.h).
#pragma once

#include <array>

#include "ChartData.h"

class QCategoryAxis;
class QChart;

namespace hoofmark {

class ChartAxes final {
  public:
    explicit ChartAxes(QChart* chart) : chart_(chart) {}

    // Drops the chart's axes and adds those of `data` (bottom, left and a second
    // value axis on the right), each showing its whole range.
    void setUp(const ChartData& data);
    // The axis of x, y or the second y; null when there is none.
    QCategoryAxis* x() const { return drawn_[0].axis; }
    QCategoryAxis* y() const { return drawn_[1].axis; }
    QCategoryAxis* y2() const { return drawn_[2].axis; }

    // `data`'s axes as they are shown now: the range zoomed to, with its ticks.
    void showing(ChartData& data) const;

  private:
    struct Drawn final {
        QCategoryAxis* axis = nullptr;
        ChartAxis given;
    };
    void add(std::size_t which, const ChartAxis& given, int alignment);
    // Keeps the range inside what the axis may show, then labels it.
    void rangeChanged(std::size_t which, double min, double max);
    void label(const Drawn& drawn, double min, double max) const;

    QChart* chart_;
    NumberFormat numbers_;
    std::array<Drawn, 3> drawn_;
    bool keeping_ = false;  // a range kept inside is being set
};

}  // namespace hoofmark
