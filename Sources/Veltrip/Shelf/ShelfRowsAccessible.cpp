/*
 * Presents the painted Shelf table to assistive technology as a list of rows with buttons, none of
 * which is a widget of its own. The list makes a Row when a child is first asked for and keeps it
 * by item id; a Row does the same for its RowButtons by part. Both store the ids under which Qt
 * registered the objects, and owners delete what they registered: the list its rows, a row its
 * buttons. Positions are looked up again at each query, so an object whose item or button has gone
 * reports itself invalid.
 */
#include "Veltrip/Shelf/ShelfRowsAccessible.h"

#include "Veltrip/Shelf/ShelfRowDelegate.h"
#include "Veltrip/Shelf/ShelfRowsTable.h"
#include "Veltrip/Shelf/ShelfTableView.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <set>
#include <vector>

namespace veltrip {

namespace {

using Part = ShelfRowDelegate::Part;

// The buttons a row paints, left to right.
std::vector<Part> shownParts(const ShelfRowsTable& rows, int row) {
    // A button's place in this vector is its child index. Reveal and remove are added without a
    // check, so the row must hold an item; callers pass only rows that row() has just found.
    std::vector<Part> parts;
    if (rows.canExpand(row))
        parts.push_back(Part::chevron);
    if (rows.isFolder(row) && !rows.isMissing(row))
        parts.push_back(Part::open);
    parts.push_back(Part::reveal);
    parts.push_back(Part::remove);
    return parts;
}

QRect globalRect(const ShelfTableView& view, const QRect& viewportRect) {
    // Accessibility rectangles are in screen coordinates. Mapping moves the corner and leaves the
    // size as it is.
    return QRect(view.viewport()->mapToGlobal(viewportRect.topLeft()), viewportRect.size());
}

} // namespace

// One row of the list. It knows its Shelf item by id and finds the item's row again after the
// rows moved.
class ShelfRowsAccessible::Row : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    Row(const ShelfRowsAccessible& list, std::string id, int row)
        : list_(list), id_(std::move(id)), row_(row) {}

    const std::string& id() const { return id_; }

    // The row now, -1 once the item left the Shelf.
    int row() const {
        const ShelfTableView* view = list_.view();
        if (view == nullptr)
            return -1;
        const ShelfRowsTable& rows = view->rows();
        // The last known row is tried first, and the table is searched only if another item now
        // stands there. If the item was at row 3 and one above it was removed, row 3 no longer
        // matches, the search finds it at 2, and 2 is remembered.
        if (const Shelf::Item* item = rows.itemAt(row_); item != nullptr && item->id == id_)
            return row_;
        // itemAt gives null past the last row, which ends the search.
        for (int row = 0; const Shelf::Item* item = rows.itemAt(row); ++row) {
            if (item->id == id_)
                return row_ = row;
        }
        return -1;
    }
    ShelfTableView* view() const { return list_.view(); }
    // Needs a live view. Callers ask row() first, which gives 0 or more only while the view
    // exists.
    QRect viewportRect(int row) const { return view()->visualRect(view()->model()->index(row, 0)); }

    bool isValid() const override { return row() >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_.window(); }
    QAccessibleInterface* parent() const override { return const_cast<ShelfRowsAccessible*>(&list_); }

    int childCount() const override {
        const int row = this->row();
        return row < 0 ? 0 : static_cast<int>(shownParts(view()->rows(), row).size());
    }
    QAccessibleInterface* child(int index) const override {
        const int row = this->row();
        if (row < 0 || index < 0)
            return nullptr;
        const auto parts = shownParts(view()->rows(), row);
        // The index counts shown buttons only. On a plain file's row 0 is reveal and 1 is remove;
        // on an expandable folder that is present, 0 is the chevron and 1 is open.
        return index < static_cast<int>(parts.size()) ? button(parts[std::size_t(index)]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override {
        // Walks only the buttons the row shows, comparing their screen rectangles. A point
        // elsewhere on the row gives null, meaning the row itself.
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface* button = child(index);
            if (button != nullptr && button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }

    QString text(QAccessible::Text t) const override {
        const int row = this->row();
        if (row < 0)
            return {};
        const ShelfRowsTable& rows = view()->rows();
        switch (t) {
        case QAccessible::Name:
            return rows.displayName(row);
        case QAccessible::Description: {
            // The item cannot be null here, since row() has just found it at this row.
            const QString path = QString::fromStdString(rows.itemAt(row)->path);
            return rows.isMissing(row) ? QStringLiteral("Missing, ") + path : path;
        }
        case QAccessible::Help:
            return rows.gestureTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const int row = this->row();
        return row < 0 ? QRect() : globalRect(*view(), viewportRect(row));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const int row = this->row();
        if (row < 0) {
            state.invalid = true;
            return state;
        }
        const ShelfTableView& view = *this->view();
        state.selectable = true;
        state.selected = view.selectionModel()->isRowSelected(row, QModelIndex());
        state.focusable = true;
        state.focused = view.hasFocus() && view.currentIndex().row() == row;
        state.expandable = view.rows().canExpand(row);
        state.expanded = view.rows().isRowExpanded(row);
        // A row scrolled fully out of the viewport is marked as off screen; one that is partly in
        // view still counts as visible.
        if (!view.viewport()->rect().intersects(viewportRect(row)))
            state.invisible = state.offscreen = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast is needed because the result is a void pointer: the action interface is a
        // second base class with its own address inside the object, and returning plain this would
        // point at the wrong one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    // Selecting the row, as a Ctrl-click does.
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        const int row = this->row();
        if (row < 0 || name != toggleAction())
            return;
        // Toggle changes this row alone and leaves the rest of the selection, so the same action
        // also deselects a selected row.
        view()->selectionModel()->select(view()->model()->index(row, 0),
                                         QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QAccessibleInterface* button(Part part) const;

protected:
    ~Row() override {
        // The buttons hold a reference to this row, so they must go before it does.
        for (const auto& [part, id] : buttons_)
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    const ShelfRowsAccessible& list_;
    const std::string id_;
    // A hint only, updated by the const row(); the id decides which item this is.
    mutable int row_;
    // Filled by the const button(), hence mutable. It holds Qt's ids instead of pointers, and the
    // object is looked up through them.
    mutable std::map<Part, QAccessible::Id> buttons_;
};

// A button painted on a row.
class ShelfRowsAccessible::RowButton : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowButton(const Row& row, Part part) : row_(row), part_(part) {}

    Part part() const { return part_; }

    // The row it is on, while it shows there.
    int row() const {
        // Gives -1 if the item left the Shelf, and also if the row no longer shows this part. When
        // a folder goes missing its open button vanishes, so that object turns invalid while its
        // row stays valid.
        const int row = row_.row();
        if (row < 0)
            return -1;
        const auto parts = shownParts(row_.view()->rows(), row);
        return std::find(parts.begin(), parts.end(), part_) == parts.end() ? -1 : row;
    }
    // Reveal is the one button that can be shown and yet disabled, which happens on a missing
    // item.
    bool enabled(int row) const { return !(part_ == Part::reveal && row_.view()->rows().isMissing(row)); }

    bool isValid() const override { return row() >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return row_.window(); }
    QAccessibleInterface* parent() const override { return const_cast<Row*>(&row_); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const int row = this->row();
        if (row < 0 || t != QAccessible::Name)
            return {};
        // The button is only a painted symbol, so its tooltip serves as its name. The name
        // therefore follows the state: the chevron reads "Show folder contents" or "Hide folder
        // contents".
        return row_.view()->rowDelegate().toolTip(row, part_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const int row = this->row();
        if (row < 0)
            return {};
        return globalRect(*row_.view(), ShelfRowDelegate::partRect(part_, row_.viewportRect(row)));
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const int row = this->row();
        // A button that is gone is invalid, not disabled; disabled is kept for one that shows but
        // cannot be pressed.
        state.invalid = row < 0;
        state.disabled = row >= 0 && !enabled(row);
        if (row >= 0 && row_.state().invisible)
            state.invisible = state.offscreen = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        const int row = this->row();
        return row >= 0 && enabled(row) ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        const int row = this->row();
        // Row and enabled state are checked again at the press, because the table may have changed
        // since the action names were read.
        if (row >= 0 && enabled(row) && name == pressAction())
            row_.view()->pressPart(row, part_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    ~RowButton() override = default;

private:
    const Row& row_;
    const Part part_;
};

QAccessibleInterface* ShelfRowsAccessible::Row::button(Part part) const {
    // One object is made per part and reused, so a client that asks twice gets the same interface.
    // Registering hands the object to Qt, which returns the id used to find it and later to delete
    // it.
    auto found = buttons_.find(part);
    if (found == buttons_.end())
        found = buttons_.emplace(part, QAccessible::registerAccessibleInterface(new RowButton(*this, part)))
                    .first;
    return QAccessible::accessibleInterface(found->second);
}

int ShelfRowsAccessible::Row::indexOfChild(const QAccessibleInterface* child) const {
    for (const auto& [part, id] : buttons_) {
        // Only buttons already made can match. The index is then worked out from what the row
        // shows now, so it shifts when a button to its left appears or goes.
        if (QAccessible::accessibleInterface(id) != child)
            continue;
        const int row = this->row();
        if (row < 0)
            return -1;
        const auto parts = shownParts(view()->rows(), row);
        const auto at = std::find(parts.begin(), parts.end(), part);
        return at == parts.end() ? -1 : static_cast<int>(at - parts.begin());
    }
    return -1;
}

void ShelfRowsAccessible::install() {
    // Qt forgets its factories when its application goes and takes one it already has only once:
    // installed with every widget that needs it, so a later application (tests make many) has it too.
    QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
        // Qt calls the factory for other classes too; null leaves those to the remaining
        // factories.
        if (className != QLatin1String(ShelfTableView::staticMetaObject.className()))
            return nullptr;
        auto* view = qobject_cast<ShelfTableView*>(object);
        return view != nullptr ? new ShelfRowsAccessible(view) : nullptr;
    });
}

ShelfRowsAccessible::ShelfRowsAccessible(ShelfTableView* view) : QAccessibleWidget(view, QAccessible::List) {}

ShelfRowsAccessible::~ShelfRowsAccessible() {
    // Rows refer back to this list, so they are deleted while it still stands; each one deletes
    // its own buttons in turn.
    for (const auto& [item, id] : rows_)
        QAccessible::deleteAccessibleInterface(id);
}

ShelfTableView* ShelfRowsAccessible::view() const {
    // The cast holds because the factory creates this object only for a ShelfTableView. The result
    // is null once the widget is gone, which callers check for.
    return static_cast<ShelfTableView*>(widget());
}

void ShelfRowsAccessible::forgetGoneRows() const {
    const ShelfTableView* view = this->view();
    // The clean-up runs at most once for each new value of the view's reset count, so asking for
    // many children in a row does not scan the table each time.
    if (view == nullptr || view->resets() == seenResets_)
        return;
    seenResets_ = view->resets();
    std::set<std::string> present;
    for (int row = 0; const Shelf::Item* item = view->rows().itemAt(row); ++row)
        present.insert(item->id);
    // The interface and its map entry go together, so no id of a deleted object stays behind. Rows
    // whose item is still present keep their object, even if they moved.
    std::erase_if(rows_, [&](const auto& entry) {
        if (present.count(entry.first) != 0)
            return false;
        QAccessible::deleteAccessibleInterface(entry.second);
        return true;
    });
}

int ShelfRowsAccessible::childCount() const {
    const ShelfTableView* view = this->view();
    return view == nullptr ? 0 : view->model()->rowCount();
}

QAccessibleInterface* ShelfRowsAccessible::child(int index) const {
    const ShelfTableView* view = this->view();
    const Shelf::Item* item = view == nullptr ? nullptr : view->rows().itemAt(index);
    if (item == nullptr)
        return nullptr;
    // Rows of departed items are dropped before the lookup. This touches only rows_, so the item
    // found above stays usable.
    forgetGoneRows();
    auto found = rows_.find(item->id);
    if (found == rows_.end())
        found =
            rows_.emplace(item->id, QAccessible::registerAccessibleInterface(new Row(*this, item->id, index)))
                .first;
    return QAccessible::accessibleInterface(found->second);
}

int ShelfRowsAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The parent is checked before the cast below. A RowButton names its Row as parent, not the
    // list, so it is turned away here instead of being treated as a Row.
    if (child == nullptr || child->parent() != this)
        return -1;
    return static_cast<const Row*>(child)->row();
}

QAccessibleInterface* ShelfRowsAccessible::childAt(int x, int y) const {
    const ShelfTableView* view = this->view();
    if (view == nullptr)
        return nullptr;
    const QPoint point = view->viewport()->mapFromGlobal(QPoint(x, y));
    // Points over the scroll bars or the frame lie outside the viewport and belong to no row.
    if (!view->viewport()->rect().contains(point))
        return nullptr;
    // The row is negative in the empty space below the last row.
    const int row = view->rowAt(point.y());
    return row < 0 ? nullptr : child(row);
}

QAccessibleInterface* ShelfRowsAccessible::focusChild() const {
    const ShelfTableView* view = this->view();
    if (view == nullptr || !view->hasFocus() || !view->currentIndex().isValid())
        return nullptr;
    // The answer is the current row as a whole, also when one of its buttons has the keyboard
    // focus.
    return child(view->currentIndex().row());
}

QAccessible::State ShelfRowsAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Rows can be toggled one by one through their action, so the list must announce that several
    // may be selected at once.
    state.multiSelectable = true;
    return state;
}

} // namespace veltrip
