// Table model over the grid store.
#include "GridModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QLocale>
#include <QPalette>

namespace hoofmark {

GridModel::GridModel(GridStore& store, const QFont& font, QObject* parent)
    : QAbstractTableModel(parent), store_(store), font_(font), boldFont_(font) {
    boldFont_.setBold(true);
    store_.setObserver(this);
}

GridModel::~GridModel() { store_.setObserver(nullptr); }

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_.Rows() - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_.Cols();
}

Qt::Alignment GridModel::alignmentFor(int code, const QString& text) {
    if (code < kAlignLeftTop || code >= kAlignGeneral) {
        bool number = false;
        QLocale::system().toDouble(text, &number);
        if (!number) text.toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    static constexpr Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[code / 3] | vertical[code % 3];
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const GridStore::Cell& cell = store_.cell(index.row() + 1, index.column());
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(cell.text);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                alignmentFor(cell.alignment, QString::fromStdString(cell.text)));
        case Qt::ForegroundRole:
            if (cell.foreColor == kDefaultColor) return {};
            return QBrush(QColor((cell.foreColor >> 16) & 0xff, (cell.foreColor >> 8) & 0xff,
                                 cell.foreColor & 0xff));
        case Qt::FontRole:
            return cell.bold ? boldFont_ : font_;
        case Qt::BackgroundRole:
            // Column 0 is a fixed column, drawn like the header.
            if (index.column() == 0) return QApplication::palette().brush(QPalette::Button);
            return {};
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= store_.Cols()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const GridStore::Cell& cell = store_.cell(0, section);
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(cell.text);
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

// Rows come and go at the end, so that the view keeps its place and selection.
// The store's row 0 is the header: store row r is model row r - 1.
void GridModel::rowsAboutToChange(int oldRows, int newRows) {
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

void GridModel::cellsChanged() {
    if (updatePending_) return;
    updatePending_ = true;
    QMetaObject::invokeMethod(this, &GridModel::flushUpdate, Qt::QueuedConnection);
}

void GridModel::columnWidthChanged(int col) { emit columnWidthSet(col, store_.ColWidth(col)); }

void GridModel::cursorChanged() {
    if (cursorPending_) return;
    cursorPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            cursorPending_ = false;
            emit cursorMoved();
        },
        Qt::QueuedConnection);
}

void GridModel::flushUpdate() {
    updatePending_ = false;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

}  // namespace hoofmark
