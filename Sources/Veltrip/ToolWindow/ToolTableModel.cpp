/*
 * Puts a Qt table model over a set of callbacks, so that a view can show rows the model does not
 * store. Reads go from the view through data and flags to the callbacks; ticks and typed texts
 * come back through setData. The owner announces its changes with reload, refreshCells or
 * reloadColumn, and shownRows_ tells whether the view still has the right row count. rowCount and
 * cell are called without a check and must be set; the other callbacks may be left out.
 */
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "VeltripDesktop/PlainToolTip.h"

#include <QApplication>
#include <QPalette>

namespace veltrip {

ToolTableModel::ToolTableModel(std::vector<Column> columns, Source source, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), source_(std::move(source)) {}

int ToolTableModel::columnIndex(const std::string& identifier) const {
    // With two columns of the same name the first one is found.
    for (std::size_t index = 0; index < columns_.size(); ++index) {
        if (columns_[index].identifier == identifier)
            return static_cast<int>(index);
    }
    return -1;
}

void ToolTableModel::reload() {
    beginResetModel();
    shownRows_ = source_.rowCount();
    endResetModel();
}

void ToolTableModel::refreshCells() {
    const int rows = source_.rowCount();
    // dataChanged cannot add or remove rows. If the view was told of 5 rows and there are now 4,
    // only a reset makes it drop the last one.
    if (rows != shownRows_) {
        reload();
        return;
    }
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}

void ToolTableModel::reloadColumn(const std::string& identifier) {
    const int column = columnIndex(identifier);
    const int rows = rowCount();
    // An unknown column or an empty table has no valid corner indexes to announce.
    if (column < 0 || rows == 0)
        return;
    emit dataChanged(index(0, column), index(rows - 1, column));
}

ToolTableModel::Cell ToolTableModel::cellAt(int row, const std::string& column) const {
    return source_.cell(row, column);
}

int ToolTableModel::rowCount(const QModelIndex& parent) const {
    // A cell has no children in a flat table, so a valid parent has no rows.
    return parent.isValid() ? 0 : source_.rowCount();
}

int ToolTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ToolTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return source_.cell(index.row(), columns_[index.column()].identifier).text;
    case Qt::ToolTipRole: {
        const QString text = source_.cell(index.row(), columns_[index.column()].identifier).text;
        // An empty cell answers with no value, so no tooltip opens for it.
        return text.isEmpty() ? QVariant() : QVariant(PlainToolTip::text(text));
    }
    case Qt::CheckStateRole: {
        if (!source_.checkState)
            return {};
        const auto on = source_.checkState(index.row(), columns_[index.column()].identifier);
        // An invalid answer makes the view draw no box, while Unchecked would draw an empty one.
        if (!on)
            return {};
        return *on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::ForegroundRole:
        return toolToneColor(source_.cell(index.row(), columns_[index.column()].identifier).tone,
                             QApplication::palette());
    default:
        return {};
    }
}

QVariant ToolTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return columns_[section].title;
}

Qt::ItemFlags ToolTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return flags;
    const std::string& column = columns_[index.column()].identifier;
    if (source_.isEditable && source_.isEditable(index.row(), column))
        flags |= Qt::ItemIsEditable;
    // Tests whether there is an answer, not whether it is true: a cleared box has to stay
    // clickable as well.
    if (source_.checkState && source_.checkState(index.row(), column))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ToolTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role == Qt::CheckStateRole) {
        if (!index.isValid() || !source_.checked || !(flags(index) & Qt::ItemIsUserCheckable))
            return false;
        // Only Qt::Checked counts as on; a partly checked value is passed on as off. The signal
        // follows the callback, so the view reads the new state.
        source_.checked(index.row(), columns_[index.column()].identifier, value.toInt() == Qt::Checked);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (!index.isValid() || role != Qt::EditRole || !source_.edited || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // No signal is sent from here after an edit; other cells that depend on the text are redrawn
    // when the owner announces them.
    source_.edited(index.row(), columns_[index.column()].identifier, value.toString());
    return true;
}

} // namespace veltrip
