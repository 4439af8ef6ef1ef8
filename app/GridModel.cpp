// Table model over the grid store.
#include "GridModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QLocale>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "Columns.h"
#include "ShownText.h"

namespace hoofmark {

namespace {

// A cell's text as a number, in the user's format or the files' own.
std::optional<double> numberIn(const QString& text) {
    bool number = false;
    double value = QLocale::system().toDouble(text, &number);
    if (!number) value = text.toDouble(&number);
    // "nan" and "inf" are names, not numbers to sort by.
    return number && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// What a column sorts by: empty cells last, then numbers by value before text,
// text without regard to case.
struct SortKey {
    bool empty = true;
    std::optional<double> number;
    QString text;
};

bool sortsBefore(const SortKey& a, const SortKey& b) {
    if (a.empty != b.empty) return b.empty;
    if (a.number.has_value() != b.number.has_value()) return a.number.has_value();
    if (a.number) return *a.number < *b.number;
    return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
}

}  // namespace

GridModel::GridModel(GridStore& store, const QFont& font, QObject* parent)
    : QAbstractTableModel(parent), store_(store), font_(font), boldFont_(font) {
    boldFont_.setBold(true);
    updateTimer_.setSingleShot(true);
    connect(&updateTimer_, &QTimer::timeout, this, &GridModel::flushUpdate);
    sinceUpdate_.start();
    store_.setObserver(this);
}

GridModel::~GridModel() { store_.setObserver(nullptr); }

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_.rowCount() - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_.columnCount();
}

int GridModel::storeRow(int modelRow) const {
    if (order_.empty() || modelRow < 0 || modelRow >= static_cast<int>(order_.size())) {
        return modelRow + 1;
    }
    return order_[static_cast<std::size_t>(modelRow)];
}

int GridModel::modelRow(int storeRow) const {
    if (shownAt_.empty() || storeRow < 1 || storeRow >= static_cast<int>(shownAt_.size())) {
        return storeRow - 1;
    }
    return shownAt_[static_cast<std::size_t>(storeRow)];
}

Qt::Alignment GridModel::alignmentFor(int code, const QString& text) {
    if (code < kAlignLeftTop || code >= kAlignGeneral) {
        return (numberIn(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    static constexpr Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[code / 3] | vertical[code % 3];
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = storeRow(index.row());
    const int col = index.column();
    // Each role makes only what it needs: a cell's text is made anew when asked.
    switch (role) {
        case Qt::DisplayRole:
            return shownText(store_.text(row, col));
        case Qt::TextAlignmentRole: {
            const int code = store_.alignment(row, col);
            return QVariant::fromValue(alignmentFor(
                code,
                code == kAlignGeneral ? QString::fromStdString(store_.text(row, col)) : QString()));
        }
        case Qt::ForegroundRole:
            if (!store_.marked(row, col)) return {};
            return QBrush(
                QColor((kMarkColor >> 16) & 0xff, (kMarkColor >> 8) & 0xff, kMarkColor & 0xff));
        case Qt::FontRole:
            return store_.marked(row, col) ? boldFont_ : font_;
        case Qt::BackgroundRole:
            if (index.column() == columnIndex(kFixedColumn))
                return QApplication::palette().brush(QPalette::Button);
            return {};
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= store_.columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const GridStore::Cell cell = store_.cell(0, section);
    switch (role) {
        case Qt::DisplayRole:
            return shownText(cell.text);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                alignmentFor(cell.alignment, QString::fromStdString(cell.text)));
        case Qt::FontRole:
            return cell.bold ? boldFont_ : font_;
        default:
            return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // read-only
}

void GridModel::sort(int column, Qt::SortOrder order) {
    flushUpdate();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList kept = persistentIndexList();
    std::vector<int> oldStoreRows;
    for (const QModelIndex& index : kept) oldStoreRows.push_back(storeRow(index.row()));

    order_.clear();
    shownAt_.clear();
    if (column >= 0 && column < store_.columnCount()) {
        const int rows = store_.rowCount();
        std::vector<int> filled;
        std::vector<int> empty;
        for (int row = 1; row < rows; ++row)
            (store_.rowHoldsText(row) ? filled : empty).push_back(row);
        std::vector<SortKey> keys(static_cast<std::size_t>(rows));
        const GridColumn& sorted = gridColumn(column);
        for (int row : filled) {
            const QString text = QString::fromStdString(store_.text(row, column));
            SortKey& key = keys[static_cast<std::size_t>(row)];
            key.empty = text.isEmpty();
            key.number = sorted.sortValue(*store_.race(row), store_.numberFormat());
            key.text = text;
        }
        std::stable_sort(filled.begin(), filled.end(), [&](int a, int b) {
            const SortKey& ka = keys[static_cast<std::size_t>(a)];
            const SortKey& kb = keys[static_cast<std::size_t>(b)];
            // Empty cells stay last whichever way the column is sorted.
            if (ka.empty != kb.empty) return kb.empty;
            return order == Qt::AscendingOrder ? sortsBefore(ka, kb) : sortsBefore(kb, ka);
        });
        order_ = std::move(filled);
        order_.insert(order_.end(), empty.begin(), empty.end());
        shownAt_.assign(static_cast<std::size_t>(rows), 0);
        for (std::size_t i = 0; i < order_.size(); ++i) {
            shownAt_[static_cast<std::size_t>(order_[i])] = static_cast<int>(i);
        }
    }
    // Selections and the current cell follow their rows.
    QModelIndexList after;
    for (std::size_t i = 0; i < oldStoreRows.size(); ++i) {
        after << index(modelRow(oldStoreRows[i]), kept[static_cast<int>(i)].column());
    }
    changePersistentIndexList(kept, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rows come and go at the end, so that the view keeps its place and selection.
// The store's row 0 is the header: store row r is model row r - 1. Rows that
// come or go put the rows back in the store's order first.
void GridModel::rowsAboutToChange(int oldRows, int newRows) {
    if (sorted()) sort(-1);
    if (newRows > oldRows) {
        beginInsertRows(QModelIndex(), oldRows - 1, newRows - 2);
    } else {
        beginRemoveRows(QModelIndex(), newRows - 1, oldRows - 2);
    }
}

void GridModel::rowsChanged(int oldRows, int newRows) {
    if (newRows > oldRows) {
        endInsertRows();
    } else {
        endRemoveRows();
    }
}

void GridModel::cellsChanged(int firstRow, int lastRow) {
    if (firstRow == 0) headerDirty_ = true;
    firstDirty_ = std::min(firstDirty_, std::max(firstRow, 1));
    lastDirty_ = std::max(lastDirty_, lastRow);
    if (updateTimer_.isActive()) return;
    // At once when the view was last brought up to date long enough ago, else
    // when that time is up: a search writing rows is shown ten times a second.
    const qint64 since = sinceUpdate_.elapsed();
    updateTimer_.start(since >= kUpdateEveryMs ? 0 : static_cast<int>(kUpdateEveryMs - since));
}

void GridModel::columnWidthChanged(int col) { emit columnWidthSet(col, store_.columnWidth(col)); }

void GridModel::cursorChanged() {
    if (cursorPending_) return;
    cursorPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!cursorPending_) return;  // told already by flushUpdate
            cursorPending_ = false;
            emit cursorMoved();
        },
        Qt::QueuedConnection);
}

void GridModel::flushUpdate() {
    updateTimer_.stop();
    sinceUpdate_.restart();
    const int last = std::min(lastDirty_, store_.rowCount() - 1);
    if (firstDirty_ <= last) {
        if (sorted()) {
            // Sorted rows are spread over the view.
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        } else {
            emit dataChanged(index(firstDirty_ - 1, 0), index(last - 1, columnCount() - 1));
        }
    }
    if (headerDirty_) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    firstDirty_ = std::numeric_limits<int>::max();
    lastDirty_ = 0;
    headerDirty_ = false;
    if (cursorPending_) {
        cursorPending_ = false;
        emit cursorMoved();
    }
}

}  // namespace hoofmark
