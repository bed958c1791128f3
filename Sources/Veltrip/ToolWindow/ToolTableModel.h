#pragma once

#include "Veltrip/ToolWindow/ToolTone.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// The rows of a tool window's list, read on demand from the controller's plan: the model holds no
// copy of the rows, so a reload is only a signal and a table of thousands of rows costs nothing to
// rebuild. Texts longer than their column are cut where the column says.
class ToolTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        std::string identifier = {};
        QString title = {};
        int width = 100;
        // Cut long paths in the middle, names at the end.
        Qt::TextElideMode elide = Qt::ElideRight;
    };
    struct Cell {
        QString text = {};
        ToolTone tone = ToolTone::label;
    };
    // What the model asks its controller.
    struct Source {
        std::function<int()> rowCount = nullptr;
        std::function<Cell(int row, const std::string& column)> cell = nullptr;
        // Whether the cell takes typing; none makes every cell read-only.
        std::function<bool(int row, const std::string& column)> isEditable = nullptr;
        // A typed text was committed.
        std::function<void(int row, const std::string& column, const QString& text)> edited = nullptr;
        // Whether the cell shows a check box and how it stands; none means the cell has no box.
        std::function<std::optional<bool>(int row, const std::string& column)> checkState = nullptr;
        // The user ticked or cleared the cell's box.
        std::function<void(int row, const std::string& column, bool on)> checked = nullptr;
    };

    ToolTableModel(std::vector<Column> columns, Source source, QObject* parent = nullptr);

    const std::vector<Column>& columns() const { return columns_; }
    // The position of a column, -1 when there is none of that name.
    int columnIndex(const std::string& identifier) const;

    // The rows changed: everything is asked again.
    void reload();
    // The same rows with new contents: every cell is asked again, while the selection, the scroll
    // position and the view's row layout stay. A changed row count reloads instead.
    void refreshCells();
    // Only this column's cells changed; the rows, and any cell being edited, stay as they are.
    void reloadColumn(const std::string& identifier);

    // The text and tone shown in a cell.
    Cell cellAt(int row, const std::string& column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    std::vector<Column> columns_;
    Source source_;
    // The row count the view was last told of; none before the first reload.
    int shownRows_ = -1;
};

} // namespace veltrip
