// The chart window's axes.
#include "ChartAxes.h"

#include <QCategoryAxis>
#include <QChart>
#include <QScopedValueRollback>
#include <cmath>

#include "ShownText.h"

namespace hoofmark {

void ChartAxes::setUp(const ChartData& data) {
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    drawn_ = {};
    numbers_ = data.numbers;
    add(0, data.x, Qt::AlignBottom);
    add(1, data.y, Qt::AlignLeft);
    if (data.y2) add(2, *data.y2, Qt::AlignRight);
}

void ChartAxes::add(std::size_t which, const ChartAxis& given, int alignment) {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setReverse(given.reversed);
    // Qt Charts reads axis titles as markup.
    axis->setTitleText(shownMarkup(given.title));
    drawn_[which] = {axis, given};
    chart_->addAxis(axis, static_cast<Qt::Alignment>(alignment));
    const ValueRange whole = wholeRange(given);
    axis->setRange(whole.lo, whole.hi);
    label(drawn_[which], whole.lo, whole.hi);
    QObject::connect(axis, &QValueAxis::rangeChanged, axis,
                     [this, which](qreal min, qreal max) { rangeChanged(which, min, max); });
}

void ChartAxes::rangeChanged(std::size_t which, double min, double max) {
    const Drawn& drawn = drawn_[which];
    if (!keeping_) {
        const ValueRange kept = keptWithin(drawn.given, {min, max});
        const double slack = (kept.hi - kept.lo) * 1e-9;
        if (std::fabs(kept.lo - min) > slack || std::fabs(kept.hi - max) > slack) {
            // Set at once, inside this change, so that the plot never shows the
            // range asked for; the change it makes labels the axis.
            const QScopedValueRollback<bool> guard(keeping_, true);
            drawn.axis->setRange(kept.lo, kept.hi);
            return;
        }
    }
    label(drawn, min, max);
}

void ChartAxes::label(const Drawn& drawn, double min, double max) const {
    QCategoryAxis* axis = drawn.axis;
    const ChartAxis shown = axisShowing(drawn.given, min, max, numbers_);
    const QStringList old = axis->categoriesLabels();
    // From the last, so that no category is stretched over a removed one's range.
    for (auto it = old.crbegin(); it != old.crend(); ++it) axis->remove(*it);
    axis->setStartValue(min);
    for (const ChartTick& tick : shown.ticks) {
        // The names (1st, 2nd, 3rd) as text; numbers are our own digits.
        axis->append(
            drawn.given.named ? shownMarkup(tick.label) : QString::fromStdString(tick.label),
            tick.value);
    }
}

void ChartAxes::showing(ChartData& data) const {
    auto asShown = [this](ChartAxis& axis, const Drawn& drawn) {
        if (drawn.axis)
            axis = axisShowing(drawn.given, drawn.axis->min(), drawn.axis->max(), numbers_);
    };
    asShown(data.x, drawn_[0]);
    asShown(data.y, drawn_[1]);
    if (data.y2) asShown(*data.y2, drawn_[2]);
}

}  // namespace hoofmark
