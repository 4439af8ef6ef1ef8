// What the window does with its rows: copy, export, sort, and the grid's menu.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Columns.h"
#include "FrozenTableView.h"
#include "GridModel.h"
#include "GridText.h"
#include "MainWindow.h"

namespace hoofmark {

// Ties the grid view to the window: the copy request, a right-click menu on both the main view and
// its frozen-column view, header clicks for sorting, and the key filter. The frozen column is a
// view of its own, so each of these is set on both views.
void MainWindow::buildGridCommands() {
    connect(gridView_, &FrozenTableView::copyRequested, this, [this] { copySelection(false); });

    // Each view passes itself to showGridMenu, because the click point is in that view's own
    // coordinates.
    for (QTableView* view : {static_cast<QTableView*>(gridView_), gridView_->frozenColumnView()}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { showGridMenu(view, at); });
    }
    // A worked case: a click on column 3 sorts it ascending, a second click on 3 makes it
    // descending, and a third makes it ascending again, as does a click on any other column.
    connect(gridView_, &FrozenTableView::headerClicked, this, [this](int column) {
        // A second click on the same column turns its order round. The order is
        // kept here: a header that shows its sort arrow turns it round itself.
        sortByColumn(column, column == sortColumn_ && sortOrder_ == Qt::AscendingOrder
                                 ? Qt::DescendingOrder
                                 : Qt::AscendingOrder);
    });
    gridView_->setHeadersClickable(true);
    // Shift+F10 and the Menu key open the grid's menu (eventFilter).
    gridView_->installEventFilter(this);
    // Filtered as well, so the menu keys still work while the focus sits in the frozen column.
    gridView_->frozenColumnView()->installEventFilter(this);
}

// Returns true only for a key press it took: Select All, the Menu key alone or Shift+F10. Every
// other event is left to the view.
bool MainWindow::handleGridKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::SelectAll)) {
        // Every row that holds text: they stand above the empty ones, sorted or not.
        int rows = 0;
        while (rows < model_->rowCount() && store_.rowHoldsText(model_->storeRow(rows))) ++rows;
        // Cleared first, so Select All on a grid with no text rows leaves nothing selected rather
        // than the old selection.
        gridView_->selectionModel()->clearSelection();
        if (rows > 0) {
            // With 5 text rows, this selects view rows 0 to 4 across every column; the count stops
            // at the first row without text.
            gridView_->selectionModel()->select(
                QItemSelection(model_->index(0, 0),
                               model_->index(rows - 1, model_->columnCount() - 1)),
                QItemSelectionModel::Select);
        }
        return true;
    }
    const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
    const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) return false;
    // At the current cell, in whichever view shows it.
    QTableView* view = gridView_->currentIndex().column() == columnIndex(kFixedColumn)
                           ? gridView_->frozenColumnView()
                           : static_cast<QTableView*>(gridView_);
    // With no current cell the rectangle is invalid, and the menu opens at the view's top-left
    // corner instead.
    const QRect cell = view->visualRect(gridView_->currentIndex());
    showGridMenu(view, cell.isValid() ? cell.center() : QPoint(0, 0));
    return true;
}

// Keeps the column and order for the next header click, then redraws the chart, which follows the
// rows as shown.
void MainWindow::sortByColumn(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    model_->sort(column, order);
    gridView_->showSortIndicator(column, order);
    refreshChart();
}

// Entry i is the store row that view row i shows, so the export follows the sorted order.
std::vector<int> MainWindow::rowsAsShown() const {
    std::vector<int> rows;
    for (int row = 0; row < model_->rowCount(); ++row) rows.push_back(model_->storeRow(row));
    return rows;
}

// A selection with gaps is copied as its bounding rectangle. For example, cells (2,1) and (4,3)
// give view rows 2 to 4 and columns 1 to 3.
QString MainWindow::selectedCellsText(bool withHeaders) const {
    const QModelIndexList selected = gridView_->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return {};
    int top = selected.first().row();
    int bottom = top;
    int left = selected.first().column();
    int right = left;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    std::vector<int> rows;
    // Store row 0 leads when asked for, or when the selection runs from the first column to the
    // last.
    if (withHeaders || (left == 0 && right == store_.columnCount() - 1)) rows.push_back(0);
    // Rows without text are left out: a copy never holds a line of bare tabs.
    for (int row = top; row <= bottom; ++row) {
        if (store_.rowHoldsText(model_->storeRow(row))) rows.push_back(model_->storeRow(row));
    }
    std::ostringstream text;
    writeGridCells(store_, rows, left, right, GridTextFormat::Tsv, text);
    return QString::fromStdString(text.str());
}

// When the text comes back empty, for example with nothing selected, the clipboard is left as it
// was.
void MainWindow::copySelection(bool withHeaders) {
    const QString text = selectedCellsText(withHeaders);
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

std::string MainWindow::exportText() const {
    const std::vector<int> order = rowsAsShown();
    std::ostringstream text;
    writeGridText(store_, GridTextFormat::Csv, text, &order);
    return text.str();
}

void MainWindow::exportData() {
    if (searching_) return;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Data"), QStringLiteral("hoofmark.csv"),
        QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty()) return;
    const std::string text = exportText();
    // Cleared so that a nonzero errno after the write belongs to this file; when it stays zero,
    // the message says "write error".
    errno = 0;
    // Binary keeps the text's bytes as written, and trunc replaces any older file of that name.
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the stream, so a failed flush also shows in the check below.
    out.close();
    if (!out) {
        const int error = errno;
        showMessage("The rows could not be written to " + path.toStdString() + " (" +
                        (error ? std::strerror(error) : "write error") + ").",
                    kErrorTitle);
    }
}

void MainWindow::showGridMenu(QTableView* view, const QPoint& at) {
    // A right click outside the selection selects the cell under it first.
    const QModelIndex under = view->indexAt(at);
    if (under.isValid() && !gridView_->selectionModel()->isSelected(under)) {
        gridView_->selectionModel()->setCurrentIndex(under, QItemSelectionModel::ClearAndSelect);
    }
    QMenu menu(this);
    menu.setObjectName("Grd1Menu");
    // Read after a right click has selected the cell under it, so Copy is on whenever the click
    // landed on a cell.
    const bool anySelected = gridView_->selectionModel()->hasSelection();
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, [this] { copySelection(false); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(anySelected);
    menu.addAction(QStringLiteral("Copy with &Headers"), this, [this] { copySelection(true); })
        ->setEnabled(anySelected);
    menu.addSeparator();
    // Follows the View Horse button, so the entry is off whenever the button is.
    menu.addAction(QStringLiteral("&View Horse"), this, &MainWindow::viewHorse)
        ->setEnabled(viewHorseButton_->isEnabled());
    menu.addAction(QStringLiteral("&Export Data..."), this, &MainWindow::exportData)
        ->setEnabled(exportAction_->isEnabled());
    menu.addAction(QStringLiteral("Char&t"), this, &MainWindow::openChart);
    // The point is mapped from the viewport to the screen; exec returns only once the menu has
    // closed.
    menu.exec(view->viewport()->mapToGlobal(at));
}

}  // namespace hoofmark
