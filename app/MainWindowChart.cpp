// The window's chart of its rows: opened from the Search menu or the grid's menu,
// redrawn as the rows change; a click on a point selects its row.
#include "ChartData.h"
#include "ChartWindow.h"
#include "FrozenTableView.h"
#include "GridModel.h"
#include "MainWindow.h"
#include "WindowLocale.h"

namespace hoofmark {

void MainWindow::openChart() {
    if (!chart_) {
        chart_ = new ChartWindow(this);
        connect(chart_, &ChartWindow::rowClicked, this, [this](int row) {
            // While a search writes the grid, the chart still shows the rows before it.
            if (searching_ || row < 1 || row >= store_.rowCount()) return;
            const QModelIndex index = model_->index(model_->modelRow(row), 0);
            gridView_->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // Through QTableView, whose scrollTo the grid view keeps clear of its frozen column.
            static_cast<QTableView*>(gridView_)->scrollTo(index);
        });
        refreshChart();
    }
    chart_->show();
    chart_->raise();
    chart_->activateWindow();
}

void MainWindow::refreshChart() {
    // A search clears and fills the grid; the chart is drawn when it ends.
    if (!chart_ || searching_) return;
    chart_->showChart(buildChart(store_, rowsAsShown(),
                                 lastSearch_ ? lastSearch_->kind : SearchKind::Week,
                                 windowNumberFormat()));
}

}  // namespace hoofmark
