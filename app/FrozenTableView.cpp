// A table view with a frozen first column.
#include "FrozenTableView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace hoofmark {

namespace {

// Shows a cell's whole text in a tooltip when the cell is too narrow for it.
class WholeTextTips final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // The room the style leaves for the text, less its margins.
        const QRect room =
            view->style()->subElementRect(QStyle::SE_ItemViewItemText, &item, view->viewport());
        const int margin =
            view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, view) + 1;
        if (!text.isEmpty() &&
            item.fontMetrics.horizontalAdvance(text) > room.width() - 2 * margin) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
};

}  // namespace

FrozenTableView::FrozenTableView(QWidget* parent)
    : QTableView(parent), frozen_(new QTableView(this)) {
    frozen_->setObjectName("Grd1FrozenColumn");
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    viewport()->stackUnder(frozen_);
    for (QTableView* view : {static_cast<QTableView*>(this), frozen_}) {
        view->setItemDelegate(new WholeTextTips(view));
        // The header of the current column keeps its font.
        view->horizontalHeader()->setHighlightSections(false);
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &FrozenTableView::headerClicked);
    }

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);  // Tab moves on to the next control
    verticalHeader()->hide();
    // Both views scroll by pixels so that their rows stay level.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    frozen_->setVerticalScrollMode(ScrollPerPixel);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) {
                if (logical == 0) {
                    frozen_->setColumnWidth(0, newSize);
                    updateFrozenGeometry();
                }
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { frozen_->setRowHeight(logical, newSize); });
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void FrozenTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    frozen_->setModel(model);
    frozen_->setSelectionModel(selectionModel());
    hideUnfrozenColumns();
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this,
                &FrozenTableView::hideUnfrozenColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this,
                &FrozenTableView::hideUnfrozenColumns);
    }
    frozen_->show();
    updateFrozenGeometry();
}

void FrozenTableView::hideUnfrozenColumns() {
    if (!model()) return;
    for (int col = 1; col < model()->columnCount(); ++col) frozen_->setColumnHidden(col, true);
    frozen_->setColumnWidth(0, columnWidth(0));
}

void FrozenTableView::setFixedRowHeight(int pixels) {
    for (QHeaderView* header : {verticalHeader(), frozen_->verticalHeader()}) {
        header->setMinimumSectionSize(pixels);
        header->setDefaultSectionSize(pixels);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
}

void FrozenTableView::showSortIndicator(int column, Qt::SortOrder order) {
    for (QHeaderView* header : {horizontalHeader(), frozen_->horizontalHeader()}) {
        header->setSortIndicatorShown(column >= 0);
        header->setSortIndicator(column, order);
    }
    // The sorted column keeps its whole caption beside the arrow ("Winning SP" is
    // narrow); the frozen Race Name has room for both.
    QHeaderView* header = horizontalHeader();
    if (column > 0 && header->sectionSize(column) < header->sectionSizeHint(column)) {
        header->resizeSection(column, header->sectionSizeHint(column));
    }
}

void FrozenTableView::setHeadersClickable(bool clickable) {
    horizontalHeader()->setSectionsClickable(clickable);
    frozen_->horizontalHeader()->setSectionsClickable(clickable);
}

void FrozenTableView::keyPressEvent(QKeyEvent* event) {
    // The whole selection is copied, not the current cell alone as a table view would.
    if (event == QKeySequence::Copy) {
        emit copyRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FrozenTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void FrozenTableView::updateGeometries() {
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void FrozenTableView::updateFrozenGeometry() {
    frozen_->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

void FrozenTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int horizontal = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() == 0) {
        // A cell of the frozen column is always in view sideways: scroll only up or down.
        horizontalScrollBar()->setValue(horizontal);
        return;
    }
    // Keep any other cell clear of the frozen column that covers the left edge.
    const int hidden = frozen_->columnWidth(0) - visualRect(index).left();
    if (hidden > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

}  // namespace hoofmark
