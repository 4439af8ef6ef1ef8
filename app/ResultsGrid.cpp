// The results grid and what the player does with its rows.
#include "ResultsGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <sstream>

#include "Columns.h"
#include "FrozenTableView.h"
#include "GridModel.h"
#include "GridText.h"
#include "SearchRunner.h"
#include "WindowLayout.h"

namespace hoofmark {

namespace {

// The grid's place on the window's first size.
QRect gridPlace() { return twips(0, 1800, 10935, 6255); }

}  // namespace

ResultsGrid::ResultsGrid(GridStore& store, QWidget* client)
    : store_(store), view_(new FrozenTableView(client)) {
    view_->setObjectName("Grd1");
    view_->setGeometry(gridPlace());
    const QFont gridFont = sansSerif(8.25, false);
    view_->setFont(gridFont);
    view_->horizontalHeader()->setFont(gridFont);
    view_->frozenColumnView()->setFont(gridFont);
    view_->frozenColumnView()->horizontalHeader()->setFont(gridFont);
    view_->setFixedRowHeight(QFontMetrics(gridFont).height() + 4);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    model_ = std::make_unique<GridModel>(store_, gridFont);
    connect(model_.get(), &GridModel::columnWidthSet, view_, [this](int column, int twipsWide) {
        view_->setColumnWidth(column, twipsWide / kTwipsPerPixel);
    });
    view_->setModel(model_.get());
    for (int col = 0; col < store_.columnCount(); ++col) {
        view_->setColumnWidth(col, store_.columnWidth(col) / kTwipsPerPixel);
    }
    // The store's current cell and the view's follow each other: the view shows
    // where the searches and View Horse leave it, and the cell where a click or a
    // drag ends is the store's RowSel.
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(model_.get(), &GridModel::cursorMoved, this, &ResultsGrid::showStoreCursor);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!showingCursor_ && current.isValid()) {
                    store_.setSelectionEndRow(model_->storeRow(current.row()));
                    pickedRow_ = model_->storeRow(current.row());
                }
            });

    connect(view_, &FrozenTableView::copyRequested, this, [this] { copySelection(false); });
    for (QTableView* view : {static_cast<QTableView*>(view_), view_->frozenColumnView()}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { showMenu(view, at); });
    }
    connect(view_, &FrozenTableView::headerClicked, this, [this](int column) {
        // A second click on the same column turns its order round. The order is
        // kept here: a header that shows its sort arrow turns it round itself.
        sortByColumn(column, column == sortColumn_ && sortOrder_ == Qt::AscendingOrder
                                 ? Qt::DescendingOrder
                                 : Qt::AscendingOrder);
    });
    view_->setHeadersClickable(true);
    // Shift+F10, the Menu key and Ctrl+A (eventFilter).
    view_->installEventFilter(this);
    view_->frozenColumnView()->installEventFilter(this);
}

// The model watches the store, which outlives the grid: it goes first, while the
// view still stands.
ResultsGrid::~ResultsGrid() {
    view_->setModel(nullptr);
    model_.reset();
}

void ResultsGrid::fit(const QSize& client) {
    const QRect grid = gridPlace();
    view_->setGeometry(0, grid.top(), std::max(grid.width(), client.width()),
                       std::max(grid.height(), client.height() - grid.top()));
}

bool ResultsGrid::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == view_ || watched == view_->frozenColumnView()) && handleKey(event)) {
        return true;
    }
    if (watched == view_ && event->type() == QEvent::FocusIn && !view_->currentIndex().isValid() &&
        model_->rowCount() > 0) {
        // The grid with the focus shows where the keys act: its first cell, which
        // is no row the player picked.
        QScopedValueRollback<bool> guard(showingCursor_, true);
        view_->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                                 QItemSelectionModel::NoUpdate);
    }
    return QObject::eventFilter(watched, event);
}

bool ResultsGrid::handleKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::SelectAll)) {
        // Every row that holds text: they stand above the empty ones, sorted or not.
        int rows = 0;
        while (rows < model_->rowCount() && store_.rowHoldsText(model_->storeRow(rows))) ++rows;
        view_->selectionModel()->clearSelection();
        if (rows > 0) {
            view_->selectionModel()->select(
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
    QTableView* view = view_->currentIndex().column() == columnIndex(kFixedColumn)
                           ? view_->frozenColumnView()
                           : static_cast<QTableView*>(view_);
    const QRect cell = view->visualRect(view_->currentIndex());
    showMenu(view, cell.isValid() ? cell.center() : QPoint(0, 0));
    return true;
}

void ResultsGrid::sortByColumn(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    model_->sort(column, order);
    view_->showSortIndicator(column, order);
    emit sorted();
}

std::vector<int> ResultsGrid::rowsAsShown() const {
    std::vector<int> rows;
    for (int row = 0; row < model_->rowCount(); ++row) rows.push_back(model_->storeRow(row));
    return rows;
}

QString ResultsGrid::selectedCellsText(bool withHeaders) const {
    const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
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
    if (withHeaders || (left == 0 && right == store_.columnCount() - 1)) rows.push_back(0);
    // Rows without text are left out: a copy never holds a line of bare tabs.
    for (int row = top; row <= bottom; ++row) {
        if (store_.rowHoldsText(model_->storeRow(row))) rows.push_back(model_->storeRow(row));
    }
    std::ostringstream text;
    writeGridCells(store_, rows, left, right, GridTextFormat::Tsv, text);
    return QString::fromStdString(text.str());
}

void ResultsGrid::copySelection(bool withHeaders) {
    const QString text = selectedCellsText(withHeaders);
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

std::string ResultsGrid::exportText(GridTextFormat format) const {
    const std::vector<int> order = rowsAsShown();
    std::ostringstream text;
    writeGridText(store_, format, text, &order);
    return text.str();
}

void ResultsGrid::showMenu(QTableView* view, const QPoint& at) {
    // A right click outside the selection selects the cell under it first.
    const QModelIndex under = view->indexAt(at);
    if (under.isValid() && !view_->selectionModel()->isSelected(under)) {
        view_->selectionModel()->setCurrentIndex(under, QItemSelectionModel::ClearAndSelect);
    }
    QMenu menu(view_->window());
    menu.setObjectName("Grd1Menu");
    const bool anySelected = view_->selectionModel()->hasSelection();
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, [this] { copySelection(false); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(anySelected);
    menu.addAction(QStringLiteral("Copy with &Headers"), this, [this] { copySelection(true); })
        ->setEnabled(anySelected);
    if (addWindowCommands) {
        menu.addSeparator();
        addWindowCommands(menu);
    }
    menu.exec(view->viewport()->mapToGlobal(at));
}

void ResultsGrid::selectRow(int storeRow) {
    if (storeRow < 1 || storeRow >= store_.rowCount()) return;
    const QModelIndex index = model_->index(model_->modelRow(storeRow), 0);
    view_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Through QTableView, whose scrollTo the grid view keeps clear of its frozen
    // column; in the middle, clear of a window over either edge.
    static_cast<QTableView*>(view_)->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void ResultsGrid::moveCurrentCell(int storeRow, int column) {
    keepSelection_ = true;
    store_.setCurrentColumn(column);
    store_.setCurrentRow(storeRow);
}

void ResultsGrid::takeRows(const GridBatch& batch) {
    batch.applyTo(store_);
    model_->flushUpdate();
}

void ResultsGrid::searchStarted() {
    pickedRow_ = -1;
    sortByColumn(-1);
    {
        // No cell of the last rows stays current: a view that takes the focus, or
        // follows its current cell, would scroll back to it.
        QScopedValueRollback<bool> guard(showingCursor_, true);
        view_->selectionModel()->clear();
    }
    view_->scrollToTop();
    view_->horizontalScrollBar()->setValue(0);
}

void ResultsGrid::searchEnded() {
    model_->flushUpdate();
    // No row is picked after a new search: View Horse waits for the player's pick.
    pickedRow_ = -1;
    {
        QScopedValueRollback<bool> guard(showingCursor_, true);
        view_->selectionModel()->clear();
    }
    // A grid scrolled past the rows listed would show empty rows only.
    const int top = view_->rowAt(0);
    if (top > 0 && !store_.rowHoldsText(model_->storeRow(top))) view_->scrollToTop();
}

void ResultsGrid::setHeadersClickable(bool clickable) { view_->setHeadersClickable(clickable); }

void ResultsGrid::showStoreCursor() {
    QScopedValueRollback<bool> guard(showingCursor_, true);
    QItemSelectionModel* selection = view_->selectionModel();
    const int row = store_.currentRow();
    if (row < 1) {
        selection->clear();
        return;
    }
    // Moving the view's current cell does not scroll it, as setting the store's
    // row does not.
    const bool autoScroll = view_->hasAutoScroll();
    view_->setAutoScroll(false);
    selection->setCurrentIndex(
        model_->index(model_->modelRow(row), store_.currentColumn()),
        keepSelection_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
    keepSelection_ = false;
    view_->setAutoScroll(autoScroll);
}

}  // namespace hoofmark
