// The chart of the listed rows.
#include "RowsChart.h"

#include <QScreen>
#include <algorithm>

#include "ChartData.h"
#include "ChartWindow.h"
#include "ResultsGrid.h"
#include "WindowLocale.h"

namespace hoofmark {

std::optional<QPoint> besideWindow(const QRect& main, const QSize& chart, const QRect& screen) {
    int x = 0;
    if (main.right() + 1 + chart.width() <= screen.right() + 1) {
        x = main.right() + 1;
    } else if (main.left() - chart.width() >= screen.left()) {
        x = main.left() - chart.width();
    } else {
        return std::nullopt;
    }
    const int y =
        std::max(screen.top(), std::min(main.top(), screen.bottom() + 1 - chart.height()));
    return QPoint(x, y);
}

RowsChart::RowsChart(QWidget* window, const GridStore& store, const ResultsGrid& grid)
    : QObject(window), window_(window), store_(store), grid_(grid) {}

void RowsChart::open(SearchKind search) {
    if (!chart_) {
        chart_ = new ChartWindow(window_);
        connect(chart_, &ChartWindow::rowClicked, this, &RowsChart::rowClicked);
        refresh(search);
        if (QScreen* screen = window_->screen()) {
            // The frame's margins are known once shown: those of the main window.
            const QRect outer = window_->frameGeometry();
            const QRect inner = window_->geometry();
            const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                                 outer.right() - inner.right(), outer.bottom() - inner.bottom());
            const QSize outside = chart_->size().grownBy(frame);
            if (const auto at =
                    besideWindow(window_->frameGeometry(), outside, screen->availableGeometry())) {
                chart_->move(*at);
            }
        }
    }
    chart_->show();
    chart_->raise();
    chart_->activateWindow();
}

void RowsChart::refresh(SearchKind search) {
    if (!chart_) return;
    // Purses with the locale's digit grouping, as a chart is read at a glance.
    chart_->showChart(buildChart(store_, grid_.rowsAsShown(), search, windowNumberFormat(),
                                 PurseDigits::Grouped));
}

}  // namespace hoofmark
