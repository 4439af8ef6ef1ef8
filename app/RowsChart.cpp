// The chart of the listed rows.
#include "RowsChart.h"

#include <QScreen>
#include <QThread>
#include <algorithm>
#include <memory>
#include <mutex>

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
    : QObject(window), window_(window), store_(store), grid_(grid) {
    setObjectName("RowsChart");
}

RowsChart::~RowsChart() {
    // The thread reads only what it was handed; it is let finish, and is then
    // deleted with the other children.
    if (building_) building_->wait();
}

void RowsChart::open(SearchKind search) {
    const bool made = !chart_;
    if (made) {
        chart_ = new ChartWindow(window_);
        connect(chart_, &ChartWindow::rowClicked, this, &RowsChart::rowClicked);
    }
    if (made || stale_) {
        stale_ = false;
        chart_->showChart(chartOfRows(search));
    }
    if (made) placeBesideWindow();
    chart_->show();
    chart_->raise();
    chart_->activateWindow();
}

void RowsChart::placeBesideWindow() {
    QScreen* screen = window_->screen();
    if (!screen) return;
    // The frame's margins are known once shown: those of the main window.
    const QRect outer = window_->frameGeometry();
    const QRect inner = window_->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QSize outside = chart_->size().grownBy(frame);
    if (const auto at = besideWindow(outer, outside, screen->availableGeometry())) {
        chart_->move(*at);
    }
}

ChartData RowsChart::chartOfRows(SearchKind search) const {
    // Purses with the locale's digit grouping, as a chart is read at a glance.
    return buildChart(store_, grid_.rowsAsShown(), search, windowNumberFormat(),
                      PurseDigits::Grouped);
}

bool RowsChart::isOpen() const { return chart_ && chart_->isVisible(); }

void RowsChart::refresh(SearchKind search) {
    if (!chart_) return;
    ++asked_;
    next_.reset();
    if (!isOpen()) {
        stale_ = true;
        return;
    }
    chart_->showChart(chartOfRows(search));
}

void RowsChart::refreshAside(SearchKind search) {
    if (!chart_) return;
    ++asked_;
    if (!isOpen()) {
        stale_ = true;
        return;
    }
    if (building_) {
        // One at a time: the newest is worked out when this one ends.
        next_ = search;
        return;
    }
    buildAside(search);
}

void RowsChart::buildAside(SearchKind search) {
    // What the thread reads is its own: a copy of the store, which shares the
    // listed races, the rows in the order shown and the number format.
    auto rows = std::make_shared<const GridStore>(store_);
    // The chart comes back under a lock of our own: Qt's own (futexes) that order
    // the thread's end before the slot are not ones every checker sees.
    struct Handed final {
        std::mutex lock;
        ChartData chart;
    };
    auto handed = std::make_shared<Handed>();
    building_ = QThread::create(
        [rows, handed, shown = grid_.rowsAsShown(), format = windowNumberFormat(), search] {
            ChartData chart = buildChart(*rows, shown, search, format, PurseDigits::Grouped);
            const std::lock_guard hold(handed->lock);
            handed->chart = std::move(chart);
        });
    // Ours to delete, after the destructor has waited for it.
    building_->setParent(this);
    const std::uint64_t ticket = asked_;
    connect(building_, &QThread::finished, this, [this, handed, ticket] {
        building_->deleteLater();
        building_ = nullptr;
        if (next_) {
            const SearchKind newest = *next_;
            next_.reset();
            buildAside(newest);
            return;
        }
        if (ticket == asked_ && isOpen()) {
            ChartData chart;
            {
                const std::lock_guard hold(handed->lock);
                chart = std::move(handed->chart);
            }
            chart_->showChart(std::move(chart));
        }
        emit settled();
    });
    building_->start();
}

}  // namespace hoofmark
