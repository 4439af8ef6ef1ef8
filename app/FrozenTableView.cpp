// A table view with a frozen first column.
#include "FrozenTableView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>

#include "ShownText.h"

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
            QToolTip::showText(event->globalPos(), shownTip(text), view->viewport(), option.rect);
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
    // Presses, drags and releases on the frozen column are the grid's (eventFilter).
    frozen_->viewport()->installEventFilter(this);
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

    // Sideways, every way of scrolling ends at a column stop: the scroll bar's
    // arrows, page clicks and the wheel at the next one in their direction, a
    // dragged slider at the nearest; any other position set moves on to a stop.
    QScrollBar* sideways = horizontalScrollBar();
    connect(sideways, &QAbstractSlider::actionTriggered, this, [this, sideways](int action) {
        const int to = sideways->sliderPosition();
        sideways->setSliderPosition(action == QAbstractSlider::SliderMove &&
                                            sideways->isSliderDown()
                                        ? nearestStop(to)
                                        : stopToward(sideways->value(), to));
    });
    connect(sideways, &QAbstractSlider::valueChanged, this, [this, sideways](int value) {
        if (settling_) return;
        const int stop = stopToward(shownStop_, value);
        if (stop != value) {
            QScopedValueRollback<bool> guard(settling_, true);
            sideways->setValue(stop);
        }
        shownStop_ = sideways->value();
    });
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

QModelIndex FrozenTableView::indexAt(const QPoint& point) const {
    if (model() && !frozen_->isHidden() && point.x() < frozen_->columnWidth(0)) {
        const int row = rowAt(point.y());
        return row < 0 ? QModelIndex() : model()->index(row, 0);
    }
    return QTableView::indexAt(point);
}

bool FrozenTableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != frozen_->viewport()) return QTableView::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove:
            // Hovering stays with the overlay; a drag is the grid's.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) break;
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // The overlay lies level with the grid's own viewport: hand the event on
            // at the same place, where indexAt finds the frozen column's cell.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF at =
                viewport()->mapFromGlobal(frozen_->viewport()->mapToGlobal(mouse->position()));
            QMouseEvent forwarded(mouse->type(), at, mouse->globalPosition(), mouse->button(),
                                  mouse->buttons(), mouse->modifiers());
            QCoreApplication::sendEvent(viewport(), &forwarded);
            event->setAccepted(forwarded.isAccepted());
            return true;
        }
        default:
            break;
    }
    return QTableView::eventFilter(watched, event);
}

void FrozenTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    // The item view passes a rectangle from where the selection started to where the
    // mouse or the cursor is now. Its start is taken from the anchor cell instead of
    // pixels: a start under the frozen column, or one the grid has scrolled away
    // from since, still names the cell the player started from.
    const QModelIndex target = indexAt(rect.bottomRight());
    if (!target.isValid() || !selectionModel()) return;
    // Extending (Shift, a drag) keeps the anchor; anything else starts from here.
    if (!command.testFlag(QItemSelectionModel::Current) || !anchor_.isValid()) anchor_ = target;
    const QModelIndex topLeft = model()->index(std::min(anchor_.row(), target.row()),
                                               std::min(anchor_.column(), target.column()));
    const QModelIndex bottomRight = model()->index(std::max(anchor_.row(), target.row()),
                                                   std::max(anchor_.column(), target.column()));
    selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

void FrozenTableView::keyPressEvent(QKeyEvent* event) {
    // The whole selection is copied, not the current cell alone as a table view would.
    if (event == QKeySequence::Copy) {
        emit copyRequested();
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    // A move without Shift starts the next Shift+arrow block where it ends.
    if (currentIndex() != before && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        anchor_ = currentIndex();
    }
}

void FrozenTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void FrozenTableView::updateGeometries() {
    {
        QScrollBar* sideways = horizontalScrollBar();
        // Where the grid stood, before the table view fits the scroll bar's range
        // to the columns as they are now.
        const int before = sideways->value();
        QScopedValueRollback<bool> guard(settling_, true);
        QTableView::updateGeometries();
        // The scroll bar's end is the stop that shows the last column whole; a
        // page is the room right of the frozen column.
        sideways->setMaximum(columnStops().back());
        sideways->setPageStep(std::max(1, viewport()->width() - columnWidth(0)));
        sideways->setValue(nearestStop(std::min(before, sideways->maximum())));
        shownStop_ = sideways->value();
    }
    updateFrozenGeometry();
}

std::vector<int> FrozenTableView::columnStops() const {
    std::vector<int> stops{0};
    const QHeaderView* header = horizontalHeader();
    if (!model()) return stops;
    // The scroll bar's end as the table view sets it: the last column's right
    // edge at the viewport's right edge. Columns come in visual order, left to right.
    const int end = horizontalScrollBar()->maximum();
    for (int visual = 1; visual < header->count() && stops.back() < end; ++visual) {
        const int col = header->logicalIndex(visual);
        if (col <= 0 || header->isSectionHidden(col)) continue;
        stops.push_back(std::max(stops.back(), header->sectionPosition(col) - columnWidth(0)));
    }
    return stops;
}

int FrozenTableView::nearestStop(int position) const {
    const std::vector<int> stops = columnStops();
    int nearest = stops.front();
    for (int stop : stops) {
        if (std::abs(stop - position) < std::abs(nearest - position)) nearest = stop;
    }
    return nearest;
}

int FrozenTableView::stopToward(int from, int to) const {
    const std::vector<int> stops = columnStops();
    if (to > from) {
        // The last stop at or before `to`, at least the first after `from`.
        const auto past = std::upper_bound(stops.begin(), stops.end(), to);
        const int reached = past == stops.begin() ? stops.front() : *(past - 1);
        const auto next = std::upper_bound(stops.begin(), stops.end(), from);
        return next == stops.end() ? reached : std::max(reached, *next);
    }
    if (to < from) {
        // The first stop at or after `to`, at least the last before `from`.
        const auto atLeast = std::lower_bound(stops.begin(), stops.end(), to);
        const int reached = atLeast == stops.end() ? stops.back() : *atLeast;
        const auto notBefore = std::lower_bound(stops.begin(), stops.end(), from);
        return notBefore == stops.begin() ? reached : std::min(reached, *(notBefore - 1));
    }
    return nearestStop(to);
}

void FrozenTableView::updateFrozenGeometry() {
    frozen_->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

void FrozenTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QScrollBar* sideways = horizontalScrollBar();
    const int horizontal = sideways->value();
    QScopedValueRollback<bool> guard(settling_, true);
    QTableView::scrollTo(index, hint);
    if (index.column() == 0) {
        // A cell of the frozen column is always in view sideways: scroll only up or down.
        sideways->setValue(horizontal);
    } else if (index.isValid()) {
        // The table view shows the cell inside the viewport, but maybe under the
        // frozen column: the first stop from there that leaves the cell's column
        // whole, and at most the stop that starts the column where the frozen one ends.
        const std::vector<int> stops = columnStops();
        const auto next = std::lower_bound(stops.begin(), stops.end(), sideways->value());
        const int columnStop = horizontalHeader()->sectionPosition(index.column()) - columnWidth(0);
        sideways->setValue(std::min(next == stops.end() ? stops.back() : *next, columnStop));
    }
    shownStop_ = sideways->value();
}

}  // namespace hoofmark
