#pragma once

#include <QAccessibleWidget>

#include <map>
#include <string>

namespace veltrip {

class ShelfTableView;

// The Shelf's rows as assistive technology finds them: a list with an item per row, named after the
// Shelf item and described by its path, whose children are the buttons the row paints (show or
// hide a folder's contents, open, reveal, remove), each named after its tooltip and pressed through
// its action as a click on it would be. No widget stands behind a row, so the items are made here,
// once per Shelf item: an item keeps its identity while others come and go.
class ShelfRowsAccessible : public QAccessibleWidget {
public:
    // Has Qt's accessibility ask this for every Shelf rows list; once per process is enough, and it
    // must come before the first list is made.
    static void install();

    explicit ShelfRowsAccessible(ShelfTableView* view);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

    class Row;
    class RowButton;

protected:
    ~ShelfRowsAccessible() override;

private:
    ShelfTableView* view() const;
    // Lets go of the items of rows that left the Shelf since the rows were last replaced.
    void forgetGoneRows() const;

    // By Shelf item id.
    mutable std::map<std::string, QAccessible::Id> rows_;
    mutable int seenResets_ = 0;
};

} // namespace veltrip
