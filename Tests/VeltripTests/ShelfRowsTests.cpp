// The Shelf's rows through the list: selection both ways, the context menu, folder peeks with their
// heights, the row buttons, Delete, the marquee and dragging rows out.
#include "ShelfViewTest.h"

#include "Veltrip/Shelf/ShelfMarqueeBandView.h"
#include "Veltrip/Shelf/ShelfRowsTable.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QScrollBar>

#include <unistd.h>

namespace veltrip {
namespace {

using Part = ShelfRowDelegate::Part;
using testing::countInLog;
using Strings = std::vector<std::string>;

// Helpers shared by the row tests. They turn a row number into a point in the list, send mouse and
// key events to it, and translate file paths into the ids the model selects by. Points are
// computed afresh on each call, so they follow rows that have grown, scrolled or moved up after a
// removal.
class ShelfRows : public testing::ShelfViewTest {
protected:
    // Staged files named after their rows: row0.txt, row1.txt, …
    void stage(int count) {
        // Row i shows src/row<i>.txt while nothing has been removed or added ahead of it. After a
        // removal the file names keep their old numbers while the row numbers close up.
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i)
            files.push_back(file("src/row" + std::to_string(i) + ".txt"));
        model().add(files);
        settle();
    }
    // The set drops order and duplicates, so comparing it with the model's selected or missing ids
    // checks which items are in it and nothing about their sequence.
    std::set<std::string> ids(const Strings& itemPaths) {
        std::set<std::string> set;
        for (const auto& itemPath : itemPaths)
            set.insert(idOf(itemPath));
        return set;
    }
    // Reads the menu's lines without opening it on the screen. No menu at that point gives an
    // empty list. Asking for the menu can itself change the selection, so the order of menuAt()
    // calls in a test matters.
    Strings menuAt(int row) {
        std::unique_ptr<QMenu> menu(table().menuAt(rowPoint(row)));
        if (!menu)
            return {};
        return lines(*menu);
    }
    // The centre of the place the delegate reserves for a part, worked out from the row's
    // rectangle alone. It yields a point even where the row does not offer that part, which lets a
    // test check that nothing answers there.
    QPoint partPoint(int row, Part part) {
        return ShelfRowDelegate::partRect(part, table().visualRect(table().model()->index(row, 0))).center();
    }
    // The press goes straight to the table, so the test needs no keyboard focus. No release
    // follows.
    void key(int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(&table(), &press);
        settle();
    }
    // Each call writes into the same folder, box, so a second call in one test would add to the
    // first one's files. With no names nothing is written, and the returned path need not exist.
    std::string folderWith(const Strings& names) {
        for (const auto& name : names)
            writeFile(path("box/" + name), "");
        return path("box");
    }
    // Presses on a row, moves past the drag distance in two steps and lets go.
    void drag(int row) {
        mouse(QEvent::MouseButtonPress, rowPoint(row));
        mouse(QEvent::MouseMove, rowPoint(row) + QPoint(40, 40));
        mouse(QEvent::MouseMove, rowPoint(row) + QPoint(80, 80));
        mouse(QEvent::MouseButtonRelease, rowPoint(row) + QPoint(80, 80));
        settle();
    }
    ShelfRowsTable& rows() { return view().rows(); }
};

TEST_F(ShelfRows, SelectionGoesBothWaysWithoutEcho) {
    stage(3);
    view();
    // Counts the model's notices about its selection and ignores those about other properties. An
    // echo from the list would show up as a second notice.
    int selectionChanges = 0;
    model().observe([&](ShelfModel::Property property) {
        selectionChanges += property == ShelfModel::Property::selectedIDs ? 1 : 0;
    });
    // Leaves row 1 out, so the list has to take over a selection with a gap and not merely a
    // range.
    model().select(ids({path("src/row0.txt"), path("src/row2.txt")}));
    settle();
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(selectionChanges, 1); // the list's selection did not flow back
    // The other direction: the click changes the list first, and the model's ids and its count
    // text have to follow.
    click(rowPoint(1));
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
    EXPECT_EQ(model().selectedIDs(), ids({path("src/row1.txt")}));
    EXPECT_EQ(model().countText(), "1 selected of 3 items");
}

TEST_F(ShelfRows, ContextMenuSpeaksOfTheSelectionImagesAndFolders) {
    const Strings images = {file("pics/a.png"), file("pics/b.jpg"), file("pics/c.gif")};
    const std::string text = file("docs/notes.txt");
    const std::string gone = file("docs/gone.txt");
    writeFile(path("folder/inside"), "");
    // The rows are 0 to 2 for the images, 3 for the text file, 4 for the file about to vanish and
    // 5 for the folder.
    model().add({images[0], images[1], images[2], text, gone, path("folder")});
    // The file exists when it is staged and is deleted afterwards. The refresh that follows is
    // what makes the model mark row 4 as missing.
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    model().refreshMissingItems();
    // The name goes into the menu titles. Without one they speak of "the File Manager", as the
    // next test expects.
    model().setFileManager({"GNOME Files"});
    view();

    model().select(ids(images));
    settle();
    // Row 1 lies inside the selection of rows 0 to 2, so the menu speaks for all three and each
    // title carries the count.
    EXPECT_EQ(menuAt(1), (Strings{"Remove 3 Items", "Copy 3 Items to Desktop", "Show in GNOME Files",
                                  "Resize or Convert 3 Images…"}));
    // A row outside the selection is selected alone first.
    EXPECT_EQ(menuAt(0).front(), "Remove 3 Items");
    // Row 3 is outside the selection, so it becomes the whole selection. The titles lose their
    // counts and the image entry goes, although three images were selected a moment before.
    EXPECT_EQ(menuAt(3), (Strings{"Remove", "Copy to Desktop", "Show in GNOME Files"}));
    EXPECT_EQ(selectedRows(), std::vector<int>{3});
    // Row 0 was deselected by the step before, so it now stands alone and its image entry names no
    // number.
    EXPECT_EQ(menuAt(0),
              (Strings{"Remove", "Copy to Desktop", "Show in GNOME Files", "Resize or Convert Images…"}));
    // A missing item can be neither copied nor shown, which leaves its removal.
    EXPECT_EQ(menuAt(4), Strings{"Remove"});
    EXPECT_EQ(menuAt(5),
              (Strings{"Remove", "Copy to Desktop", "Show in GNOME Files", "Open in GNOME Files"}));

    // An image and a text file together: no image entry.
    model().select(ids({images[0], text}));
    settle();
    // Row 3 is part of the selection, so both items stay selected. One text file among them is
    // enough to drop the image entry.
    EXPECT_EQ(menuAt(3), (Strings{"Remove 2 Items", "Copy 2 Items to Desktop", "Show in GNOME Files"}));
}

TEST_F(ShelfRows, MenuCommandsActOnTheClickedRowOrTheSelection) {
    const Strings images = {file("pics/a.png"), file("pics/b.png")};
    writeFile(path("folder/inside"), "");
    model().add({images[0], images[1], path("folder")});
    std::vector<Strings> toolRuns;
    model().onImageTools = [&](const Strings& paths) { toolRuns.push_back(paths); };
    view();
    // Opens the row's menu, triggers the entry with exactly this title and lets the effects
    // settle. A failed ASSERT in here leaves the lambda and not the test, so later steps still
    // run.
    const auto run = [&](int row, const std::string& title) {
        std::unique_ptr<QMenu> menu(table().menuAt(rowPoint(row)));
        ASSERT_NE(menu, nullptr);
        QAction* action = entry(*menu, title);
        ASSERT_NE(action, nullptr) << title;
        action->trigger();
        settle();
    };
    // The folder is row 2. No file manager name has been set, so the general title applies.
    run(2, "Open in the File Manager");
    run(2, "Show in the File Manager");
    EXPECT_EQ(workspace_.opens(), Strings{path("folder")});
    EXPECT_EQ(workspace_.reveals(), std::vector<Strings>{{path("folder")}});

    model().select(ids(images));
    settle();
    run(0, "Resize or Convert 2 Images…");
    // Although the menu was opened on row 0, the callback gets both selected images, in the order
    // they were staged.
    EXPECT_EQ(toolRuns, std::vector<Strings>{images});
    run(1, "Remove 2 Items");
    EXPECT_EQ(paths(), Strings{path("folder")});
    // With the two images gone the folder has moved up to row 0.
    run(0, "Remove");
    EXPECT_TRUE(model().items().empty());
}

TEST_F(ShelfRows, DeleteKeysRemoveTheSelectedRows) {
    stage(4);
    view();
    model().select(ids({path("src/row1.txt"), path("src/row2.txt")}));
    settle();
    key(Qt::Key_Backspace);
    EXPECT_EQ(paths(), (Strings{path("src/row0.txt"), path("src/row3.txt")}));
    // Row 0 is still row0.txt, while row3.txt has moved up to row 1. Deleting the first leaves
    // row3.txt alone.
    click(rowPoint(0));
    key(Qt::Key_Delete);
    EXPECT_EQ(paths(), Strings{path("src/row3.txt")});
    key(Qt::Key_Down); // other keys move the selection as in any list
    EXPECT_EQ(paths(), Strings{path("src/row3.txt")});
}

TEST_F(ShelfRows, RowButtonsActOnTheirRowAndShowOnlyWhereTheyApply) {
    const std::string doc = file("src/doc.txt");
    const std::string gone = file("src/gone.txt");
    writeFile(path("folder/inside"), "");
    model().add({doc, gone, path("folder")});
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    model().refreshMissingItems();
    view();
    const auto& delegate = table().rowDelegate();
    // Asks the delegate what lies at the centre of a part's place. The answer is the part itself
    // where the row offers it, and none where it does not.
    const auto partAt = [&](int row, Part part) {
        return delegate.partAt(row, table().visualRect(table().model()->index(row, 0)), partPoint(row, part));
    };
    EXPECT_EQ(partAt(0, Part::open), Part::none); // a file has no open button
    EXPECT_EQ(partAt(0, Part::chevron), Part::none);
    EXPECT_EQ(partAt(2, Part::open), Part::open);
    EXPECT_EQ(partAt(2, Part::chevron), Part::chevron);
    // The same button is worded by the kind of row: 0 is a file that exists, 1 a missing one and 2
    // a folder.
    EXPECT_EQ(delegate.toolTip(0, Part::reveal).toStdString(), "Show in the file manager");
    EXPECT_EQ(delegate.toolTip(1, Part::reveal).toStdString(), "Cannot reveal a missing item");
    EXPECT_EQ(delegate.toolTip(2, Part::reveal).toStdString(), "Reveal in enclosing folder");
    EXPECT_EQ(delegate.toolTip(2, Part::chevron).toStdString(), "Show folder contents");
    // Away from the buttons the tooltip explains dragging. With three rows it also mentions
    // selecting several; the last check of this test, with one row left, expects that half to be
    // gone.
    EXPECT_EQ(delegate.toolTip(0, Part::none).toStdString(),
              "Drag a row out to copy it into a file manager window, or hold Ctrl and drag across rows to "
              "select several.");
    model().setFileManager({"Thunar"});
    // The new name shows at once: the delegate puts the text together when asked and does not keep
    // the earlier one.
    EXPECT_EQ(delegate.toolTip(2, Part::open).toStdString(), "Open folder in Thunar");
    EXPECT_EQ(delegate.toolTip(0, Part::reveal).toStdString(), "Show in Thunar");
    model().setFileManager({});

    click(partPoint(0, Part::reveal));
    click(partPoint(2, Part::open));
    EXPECT_EQ(workspace_.reveals(), std::vector<Strings>{{doc}});
    EXPECT_EQ(workspace_.opens(), Strings{path("folder")});
    EXPECT_TRUE(selectedRows().empty()); // the buttons do not select
    click(partPoint(1, Part::reveal));   // disabled on a missing row: the click goes to the row
    EXPECT_EQ(workspace_.reveals().size(), 1u);
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
    // Removal still works on the missing row, whose reveal button does not.
    click(partPoint(1, Part::remove));
    EXPECT_EQ(paths(), (Strings{doc, path("folder")}));
    // The folder has moved up into row 1, so the same position now removes a different item.
    click(partPoint(1, Part::remove));
    EXPECT_EQ(paths(), Strings{doc});
    EXPECT_EQ(delegate.toolTip(0, Part::none).toStdString(),
              "Drag a row out to copy it into a file manager window.");
}

// What a screen reader finds: an item per row, named and described, holding the row's buttons by
// their tooltips; a button's action does what its click does, and an item goes with its row.
TEST_F(ShelfRows, RowsAreListItemsWithTheirButtonsForAssistiveTechnology) {
    const std::string doc = file("src/doc.txt");
    const std::string gone = file("src/gone.txt");
    writeFile(path("folder/inside"), "");
    model().add({doc, gone, path("folder")});
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    model().refreshMissingItems();
    view();
    settle();
    // Qt keeps and owns the interfaces it hands out, so the test holds plain pointers and deletes
    // none of them.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&table());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    // Lists a row's buttons by their accessible names in child order and marks the disabled ones,
    // so a single comparison checks presence, order and state.
    const auto buttons = [](QAccessibleInterface* row) {
        Strings names;
        for (int i = 0; i < row->childCount(); ++i)
            names.push_back(row->child(i)->text(QAccessible::Name).toStdString() +
                            (row->child(i)->state().disabled ? " (disabled)" : ""));
        return names;
    };
    const struct {
        int row;
        std::string name, description;
        Strings buttons;
    } cases[] = {
        {0, "doc.txt", doc, {"Show in the file manager", "Remove"}},
        {1, "gone.txt", "Missing, " + gone, {"Cannot reveal a missing item (disabled)", "Remove"}},
        {2,
         "folder",
         path("folder"),
         {"Show folder contents", "Open folder in the file manager", "Reveal in enclosing folder", "Remove"}},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* row = list->child(c.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(row->text(QAccessible::Description).toStdString(), c.description);
        EXPECT_EQ(buttons(row), c.buttons) << c.name;
        // Checks the tree in both directions: the child found at an index reports that index and
        // names the list as its parent.
        EXPECT_EQ(list->indexOfChild(row), c.row);
        EXPECT_EQ(row->parent(), list);
    }
    // Child 0 of the missing row is its disabled reveal button. It stays in the tree to explain
    // itself but offers no action to run.
    QAccessibleInterface* missingReveal = list->child(1)->child(0);
    EXPECT_TRUE(missingReveal->actionInterface()->actionNames().isEmpty());

    // A folder's buttons start with the chevron and the open button, so its reveal button is child
    // 2, whereas it is child 0 on a file.
    QAccessibleInterface* folderReveal = list->child(2)->child(2);
    folderReveal->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(workspace_.reveals(), std::vector<Strings>{{path("folder")}});

    // Removing the first row through its button: the folder keeps its item, now second of two.
    QAccessibleInterface* folder = list->child(2);
    list->child(0)->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(paths(), (Strings{gone, path("folder")}));
    ASSERT_EQ(list->childCount(), 2);
    // Comparing pointers shows that the accessible item belongs to the staged item and not to the
    // row number: it was child 2 and is now child 1.
    EXPECT_EQ(list->child(1), folder);
    EXPECT_EQ(list->indexOfChild(folder), 1);
    EXPECT_EQ(folder->text(QAccessible::Name).toStdString(), "folder");

    // Selecting through the item is selecting the row.
    folder->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
    EXPECT_TRUE(folder->state().selected);
}

TEST_F(ShelfRows, ExpandedFolderGrowsWhileLoadingThenToItsListing) {
    const std::string box = folderWith({"one", "two", "three", ".hidden"});
    model().add({file("src/a.txt"), box});
    view();
    click(partPoint(1, Part::chevron));
    // The fixture records the request instead of answering it, as a pair of the folder and the
    // callback that takes the listing. This holds the row in its loading state until the test
    // replies.
    ASSERT_EQ(peekRequests_.size(), 1u);
    EXPECT_EQ(peekRequests_[0].first, box);
    // The row's own 44 plus 32 for the loading strip makes 76. The model is told the extra 32
    // alone.
    EXPECT_EQ(table().rowHeight(1), 76);
    EXPECT_EQ(model().expandedContentHeight(), 32);
    EXPECT_EQ(table().rowDelegate().toolTip(1, Part::chevron).toStdString(), "Hide folder contents");
    EXPECT_EQ(rows().peekState(model().items()[1]).kind, ShelfRowPeekState::Kind::loading);

    // Answers the held request with a real reading of the folder, limited to the same cap the list
    // uses.
    peekRequests_[0].second(FolderPeek::enumerate(box, ShelfRowsTable::peekCap));
    settle();
    // 44 for the row plus 72 for the listing makes 116.
    EXPECT_EQ(table().rowHeight(1), 116);
    EXPECT_EQ(model().expandedContentHeight(), 72);

    // A click in the strip is inert; the row's body still selects.
    click({150, table().rowViewportPosition(1) + 50});
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_TRUE(logged("shelf peek: inert click in peek strip row=1"));
    // Collapsing and expanding again reads nothing more.
    click(partPoint(1, Part::chevron));
    EXPECT_EQ(table().rowHeight(1), 44);
    EXPECT_EQ(model().expandedContentHeight(), 0);
    click(partPoint(1, Part::chevron));
    EXPECT_EQ(peekRequests_.size(), 1u);
    EXPECT_EQ(table().rowHeight(1), 116);

    // A change of the missing set alone keeps the expansion and the listing.
    ASSERT_EQ(::unlink(path("src/a.txt").c_str()), 0);
    // The file in row 0 is gone, so the missing set changes while the items stay the same. The
    // folder in row 1 must not be treated as new.
    model().refreshMissingItems();
    settle();
    EXPECT_EQ(table().rowHeight(1), 116);
    EXPECT_EQ(rows().peekState(model().items()[1]).kind, ShelfRowPeekState::Kind::loaded);
}

TEST_F(ShelfRows, PeeksGoWithTheirItemsAndLateListingsAreDropped) {
    const std::string box = folderWith({"one"});
    model().add({box});
    view();
    click(partPoint(0, Part::chevron));
    click(partPoint(0, Part::chevron)); // collapsed again before the listing came
    ASSERT_EQ(peekRequests_.size(), 1u);
    // The answer reaches a row that is closed again. It must not reopen the row, but since the
    // item is still staged the listing is kept, and the next expansion sends no request.
    peekRequests_[0].second(FolderPeek::enumerate(box, 8));
    settle();
    EXPECT_EQ(table().rowHeight(0), 44);
    EXPECT_EQ(rows().peekState(model().items()[0]).kind, ShelfRowPeekState::Kind::collapsed);

    click(partPoint(0, Part::chevron));
    EXPECT_EQ(peekRequests_.size(), 1u); // cached
    // Clearing drops the listing along with the item. The same path staged again counts as a new
    // item, so its expansion has to ask once more.
    model().clear();
    settle();
    model().add({box});
    settle();
    EXPECT_EQ(table().rowHeight(0), 44); // a new item starts collapsed
    click(partPoint(0, Part::chevron));
    ASSERT_EQ(peekRequests_.size(), 2u);
    model().clear();
    settle();
    // This answer belongs to an item that has already been removed. If it were kept, the expansion
    // below would find it and the number of requests would stay at two.
    peekRequests_[1].second(FolderPeek::enumerate(box, 8));
    settle();
    model().add({box});
    settle();
    click(partPoint(0, Part::chevron));
    EXPECT_EQ(peekRequests_.size(), 3u); // the late listing was not kept
}

TEST_F(ShelfRows, ScrollerShowsPastTenRowsOrWithAnExpandedFolder) {
    stage(10);
    view();
    EXPECT_EQ(table().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The folder is the eleventh row, one past the limit.
    model().add({folderWith({"x"})});
    settle();
    EXPECT_EQ(table().verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Back to ten rows. The folder moves from row 10 to row 9, where it is then expanded: the
    // count alone no longer asks for a scroller, but the open folder does.
    model().removeItems(ids({path("src/row0.txt")}));
    settle();
    EXPECT_EQ(table().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    click(partPoint(9, Part::chevron));
    EXPECT_EQ(table().verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(ShelfRows, MarqueeSelectsSweptRowsWithoutDraggingFiles) {
    stage(6);
    view();
    int drags = 0;
    // Stands in for the real drag and counts its calls. The count has to stay at zero, because a
    // sweep must not carry files away.
    rows().setDragRunner([&](const Strings&, const std::function<void(unsigned)>& ended) {
        ++drags;
        ended(1u);
    });
    // Ctrl-drag from row 1 to row 3.
    mouse(QEvent::MouseButtonPress, rowPoint(1), Qt::ControlModifier);
    mouse(QEvent::MouseMove, rowPoint(3), Qt::ControlModifier);
    EXPECT_TRUE(table().marqueeBand() != nullptr && table().marqueeBand()->isVisible());
    EXPECT_TRUE(table().autoscrolling());
    // The selection follows the pointer during the sweep, before the button is released.
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3}));
    mouse(QEvent::MouseButtonRelease, rowPoint(3), Qt::ControlModifier);
    settle();
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(table().marqueeBand(), nullptr);
    EXPECT_FALSE(table().autoscrolling());
    EXPECT_EQ(model().selectedIDs().size(), 3u);
    EXPECT_EQ(drags, 0);
    EXPECT_TRUE(logged("shelf marquee: mouseDown marquee=true flags=1048576"));

    // Shift keeps what was selected before the sweep.
    mouse(QEvent::MouseButtonPress, rowPoint(5), Qt::AltModifier);
    // Alt starts a sweep just as Ctrl does. Shift is absent from the press and comes with the
    // move, and it still counts: rows 4 and 5 join the earlier 1, 2 and 3.
    mouse(QEvent::MouseMove, rowPoint(4), Qt::AltModifier | Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, rowPoint(4), Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3, 4, 5}));

    // A sweep over empty space below the rows keeps the earlier selection.
    const QPoint below(150, table().rowViewportPosition(5) + 44 + 20);
    mouse(QEvent::MouseButtonPress, below, Qt::ControlModifier);
    mouse(QEvent::MouseMove, below + QPoint(0, 30), Qt::ControlModifier);
    // During the sweep the selection shows what the band touches, which is nothing here. The
    // release then brings back the earlier five rows.
    EXPECT_TRUE(selectedRows().empty());
    mouse(QEvent::MouseButtonRelease, below + QPoint(0, 30), Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3, 4, 5}));

    // Ctrl-click toggles one row.
    click(rowPoint(2), Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 3, 4, 5}));
    click(rowPoint(0), Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1, 3, 4, 5}));
    EXPECT_EQ(drags, 0);
}

TEST_F(ShelfRows, MarqueeScrollsOnWhileThePointerRestsBelow) {
    stage(30);
    view();
    // Thirty rows of 44 need 1320 pixels, far more than this height, so there is plenty left to
    // scroll.
    view().resize(320, 300);
    settle();
    ASSERT_EQ(table().verticalScrollBar()->value(), 0);
    mouse(QEvent::MouseButtonPress, rowPoint(0), Qt::ControlModifier);
    // The point lies 30 pixels below the visible part of the list, which is what makes it scroll
    // during the sweep.
    const QPoint outside(150, viewport()->height() + 30);
    mouse(QEvent::MouseMove, outside, Qt::ControlModifier);
    const int first = table().verticalScrollBar()->value();
    const auto swept = selectedRows().size();
    // The timer replays the last position: the list keeps scrolling and selecting.
    scheduler_.advance(std::chrono::milliseconds(3 * ShelfTableView::autoscrollIntervalMs));
    // No mouse event was sent since the values were noted, so the further scrolling and the newly
    // selected rows come from the timer alone.
    EXPECT_GT(table().verticalScrollBar()->value(), first);
    EXPECT_GT(selectedRows().size(), swept);
    mouse(QEvent::MouseButtonRelease, outside, Qt::ControlModifier);
}

TEST_F(ShelfRows, RowsDragOutAsCopiesAndTheOutcomeDecidesWhatStays) {
    const std::string a = file("src/a.txt");
    const std::string b = file("src/b.txt");
    const std::string gone = file("src/gone.txt");
    model().add({a, b, gone});
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    model().refreshMissingItems();
    view();
    std::vector<Strings> dragged;
    // The operation the destination reports. The log lines below show 1 taken as a copy and 2 as
    // ambiguous.
    unsigned answer = 1;
    // What the destination does with the files before it answers.
    std::function<void()> destinationActs = [] {};
    // The whole drag happens inside this call. The destination acts on the files first and reports
    // afterwards, so the outcome is judged against the disk as it then is.
    rows().setDragRunner([&](const Strings& paths, const std::function<void(unsigned)>& ended) {
        dragged.push_back(paths);
        destinationActs();
        ended(answer);
    });
    drag(0);
    EXPECT_EQ(dragged, std::vector<Strings>{{a}});
    EXPECT_TRUE(logged("shelf drag: plan paths=[\"" + a + "\"] missing=[]"));
    EXPECT_EQ(countInLog("shelf drag: session ended op=1 active="), 1);
    EXPECT_TRUE(logged("shelf drag: completion operation=copy remove=[] keep=[\"" + a + "\"] ambiguous=[]"));
    EXPECT_EQ(model().items().size(), 3u);

    drag(2); // a missing row does not leave
    EXPECT_EQ(dragged.size(), 1u);

    // The missing item is selected too. A drag from a selected row takes the selection with it,
    // and the missing file is left out of the paths.
    model().select(ids({a, b, gone}));
    settle();
    answer = 2;
    drag(0);
    EXPECT_EQ(dragged.back(), (Strings{a, b}));
    EXPECT_TRUE(logged("shelf drag: completion operation=ambiguous remove=[] keep=[\"" + a + "\", \"" + b +
                       "\"] ambiguous=[\"" + a + "\", \"" + b + "\"]"));

    // A destination that moved the file: its reference leaves, the other stays as ambiguous.
    answer = 16;
    destinationActs = [&] { EXPECT_EQ(::rename(a.c_str(), path("elsewhere.txt").c_str()), 0); };
    drag(1);
    // Both files were dragged under one answer, so the disk decides for each: a is no longer at
    // its old path and leaves, b is still there and stays. The item that was missing before the
    // drag is not touched.
    EXPECT_EQ(paths(), (Strings{b, gone}));
    EXPECT_FALSE(rows().hasActiveDragPlan());
}

// A file deleted after the Shelf last looked is found gone when its row is dragged: the row is
// marked Missing and left out, and with nothing left no drag starts and nothing counts as copied.
TEST_F(ShelfRows, ARowWhoseFileWentSinceTheLastLookStartsNoDrag) {
    const std::string a = file("src/a.txt");
    const std::string b = file("src/b.txt");
    model().add({a, b});
    view();
    std::vector<Strings> dragged;
    rows().setDragRunner([&](const Strings& paths, const std::function<void(unsigned)>& ended) {
        dragged.push_back(paths);
        ended(1u);
    });
    ASSERT_EQ(::unlink(b.c_str()), 0);
    // The model has not been refreshed, so it still believes the file is there. The drag itself
    // has to find out.
    ASSERT_TRUE(model().missingItemIDs().empty());

    drag(1);
    EXPECT_TRUE(dragged.empty());
    EXPECT_TRUE(logged("shelf drag: plan paths=[] missing=[\"" + b + "\"]"));
    EXPECT_EQ(countInLog("shelf drag: session started"), 0);
    EXPECT_EQ(countInLog("shelf drag: completion"), 0);
    // Starting the drag brought the model's missing set up to date without a call to
    // refreshMissingItems().
    EXPECT_EQ(model().missingItemIDs(), ids({b}));
    EXPECT_FALSE(rows().hasActiveDragPlan());

    // Of a selection, only the files still there go.
    const std::string c = file("src/c.txt");
    model().add({c});
    model().select(ids({a, c}));
    settle();
    // Again the file is deleted without a refresh, this time with a companion that still exists,
    // so the drag goes ahead with one path.
    ASSERT_EQ(::unlink(c.c_str()), 0);
    drag(0);
    EXPECT_EQ(dragged, std::vector<Strings>{{a}});
    EXPECT_TRUE(logged("shelf drag: completion operation=copy remove=[] keep=[\"" + a + "\"] ambiguous=[]"));
    EXPECT_EQ(model().missingItemIDs(), ids({b, c}));
}

TEST_F(ShelfRows, ADragThatEndsAfterANewerOneBeganOnlyLogs) {
    const std::string a = file("src/a.txt");
    const std::string b = file("src/b.txt");
    model().add({a, b});
    view();
    // The target says what it did only later, as one across the window system does.
    std::vector<std::function<void(unsigned)>> ends;
    // The callback arrives by reference, so a copy is stored for use after this call has returned.
    // Neither drag has ended when the second begins.
    rows().setDragRunner(
        [&](const Strings&, const std::function<void(unsigned)>& ended) { ends.push_back(ended); });
    drag(0);
    drag(1);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(rows().hasActiveDragPlan());

    // The first drag's target moved its file: that is logged, but the newer drag's plan stands.
    ends[0](16);
    settle();
    EXPECT_EQ(countInLog("shelf drag: session ended op=16 active="), 1);
    // The end of the session is logged, but no completion is worked out for it, so nothing is
    // removed on behalf of the older drag.
    EXPECT_EQ(countInLog("shelf drag: completion operation="), 0);
    EXPECT_EQ(paths(), (Strings{a, b}));
    EXPECT_TRUE(rows().hasActiveDragPlan());

    ends[1](1);
    settle();
    EXPECT_TRUE(logged("shelf drag: completion operation=copy remove=[] keep=[\"" + b + "\"] ambiguous=[]"));
    // Two drags ended and one completion was logged, the one for the newer drag. It also clears
    // the active plan.
    EXPECT_EQ(countInLog("shelf drag: completion operation="), 1);
    EXPECT_EQ(paths(), (Strings{a, b}));
    EXPECT_FALSE(rows().hasActiveDragPlan());
}

} // namespace
} // namespace veltrip
