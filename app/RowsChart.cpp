// The chart of the listed rows.
#include "RowsChart.h"

#include "ChartData.h"
#include "ChartWindow.h"
#include "ResultsGrid.h"
#include "WindowLocale.h"

namespace hoofmark {

RowsChart::RowsChart(QWidget* window, const GridStore& store, const ResultsGrid& grid)
    : QObject(window), window_(window), store_(store), grid_(grid) {}

void RowsChart::open(SearchKind search) {
    if (!chart_) {
        chart_ = new ChartWindow(window_);
        connect(chart_, &ChartWindow::rowClicked, this, &RowsChart::rowClicked);
        refresh(search);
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
