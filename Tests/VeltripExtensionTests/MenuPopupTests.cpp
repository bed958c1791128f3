/*
 * Builds menus from small item trees and checks the Qt actions that result: their order, titles,
 * icons and enabled state, and the way from an action back to the item behind it. Further tests
 * check that the symbol names listed here yield images, and that the toolbar item has its name,
 * tooltip and icon. The fixture supplies the QApplication that Qt's menus and pixmaps need.
 */
#include "VeltripExtension/Popup/MenuPopup.h"
#include "VeltripExtension/VTFinderSync.h"

#include "VeltripDesktop/SymbolImage.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

class MenuPopupTest : public ::testing::Test {
protected:
    // QApplication keeps a reference to argc and uses argv for as long as it lives. Members are
    // built in order and destroyed in reverse, so these three must stay declared before the
    // application.
    int argc = 1;
    char name[16] = "MenuPopupTest";
    char* argv[2] = {name, nullptr};
    // A new application is made for each test and is gone before the next one starts, since Qt
    // allows one at a time.
    QApplication application{argc, argv};
};

TEST_F(MenuPopupTest, MirrorsTheTreeAndLeadsEachActionBackToItsItem) {
    MenuItem root = MenuItem::menu("Veltrip");
    root.submenu.push_back(MenuItem::command("Show Shelf", "tray.full", MenuAction::showShelf));
    MenuItem shelf = MenuItem::menu("Shelf", "tray.full");
    MenuItem moveHere =
        MenuItem::command("Move Shelf Here", "arrow.right.doc.on.clipboard", MenuAction::moveShelfHere);
    // Set before the item is copied into the shelf submenu below; a later change to moveHere would
    // not reach the tree.
    moveHere.enabled = false;
    shelf.submenu = {
        moveHere, MenuItem::separator(),
        MenuItem::command("Delete Immediately…", "trash.slash", MenuAction::deleteImmediately, 7)};
    root.submenu.push_back(shelf);

    MenuPopup popup(root, QIcon());
    const auto actions = popup.menu().actions();
    // The root's own title is not an entry: the menu holds its two children directly.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Show Shelf");
    // The address is compared, not the content: an action leads to the node in the caller's tree,
    // not to a copy. The tree must therefore outlive the popup and its items must stay in place.
    EXPECT_EQ(MenuPopup::item(actions[0]), &root.submenu[0]);
    EXPECT_FALSE(actions[0]->icon().isNull());
    // Qt can be told to leave icons out of menus, so an action having an icon does not prove that
    // it is shown.
    EXPECT_TRUE(actions[0]->isIconVisibleInMenu());

    ASSERT_NE(actions[1]->menu(), nullptr);
    EXPECT_EQ(actions[1]->text(), "Shelf");
    // The action of a submenu just opens it, so it leads to no item.
    EXPECT_EQ(MenuPopup::item(actions[1]), nullptr);
    const auto inner = actions[1]->menu()->actions();
    // The separator takes a place of its own, which puts Delete Immediately at index 2.
    ASSERT_EQ(inner.size(), 3);
    EXPECT_FALSE(inner[0]->isEnabled());
    EXPECT_TRUE(inner[1]->isSeparator());
    EXPECT_EQ(MenuPopup::item(inner[2])->tag, 7);
    // A null action is accepted and gives no item. QMenu::exec returns null when a menu is closed
    // without a choice.
    EXPECT_EQ(MenuPopup::item(nullptr), nullptr);
}

// Covers the three places a title can come from: a submenu, a command inside a submenu and a
// command at the top level.
TEST_F(MenuPopupTest, AnAmpersandInATitleIsShownNotTakenForAMnemonic) {
    MenuItem root = MenuItem::menu("Veltrip");
    MenuItem references = MenuItem::menu("Copy Path & Details", "doc.on.clipboard");
    references.submenu.push_back(MenuItem::command("Copy Path", "doc.on.doc", MenuAction::copyReference));
    MenuItem copyTo = MenuItem::menu("Copy to", "doc.on.doc");
    copyTo.submenu.push_back(MenuItem::command("Tom & Jerry", "folder", MenuAction::copyToFavorite, 0));
    root.submenu = {references, copyTo,
                    MenuItem::command("Undo & Activity History…", "clock.arrow.circlepath",
                                      MenuAction::showActivityHistory)};

    MenuPopup popup(root, QIcon());
    const auto actions = popup.menu().actions();
    ASSERT_EQ(actions.size(), 3);
    const QAction* favourite = actions[1]->menu()->actions().at(0);
    const std::vector<std::pair<const QAction*, QString>> shownTitles = {
        {actions[0], "Copy Path & Details"},
        {favourite, "Tom & Jerry"},
        {actions[2], "Undo & Activity History…"}};
    // For example, "Tom & Jerry" must be stored as "Tom && Jerry" to be read as written.
    for (const auto& [action, shown] : shownTitles) {
        // Qt shows "&&" as one "&" and finds no mnemonic in it.
        EXPECT_EQ(action->text(), QString(shown).replace("&", "&&"));
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << shown.toStdString();
    }
}

TEST_F(MenuPopupTest, EverySymbolTheMenusUseHasAnImage) {
    // Each is drawn from the icon theme or, where no theme icon means the same, a bundled image.
    for (const char* symbol : {"tray.full",
                               "tray.and.arrow.down",
                               "square.grid.2x2",
                               "square.stack",
                               "bolt",
                               "trash.slash",
                               "doc.on.clipboard",
                               "photo.on.rectangle",
                               "wand.and.stars",
                               "character.cursor.ibeam",
                               "pencil",
                               "tag",
                               "archivebox",
                               "line.3.horizontal.decrease.circle",
                               "arrow.left.arrow.right",
                               "square.on.square.dashed",
                               "sparkles",
                               "arrow.up.forward.app",
                               "arrow.uturn.forward",
                               "folder",
                               "doc.on.doc",
                               "menubar.dock.rectangle",
                               "trash",
                               "clock.arrow.circlepath",
                               "gearshape",
                               "arrow.right.doc.on.clipboard",
                               "folder.badge.plus",
                               "macwindow.on.rectangle",
                               "clock",
                               "textformat",
                               "link",
                               "terminal",
                               "info.circle",
                               "chevron.left.forwardslash.chevron.right",
                               "arrow.triangle.2.circlepath"})
        EXPECT_FALSE(SymbolImage::pixmap(symbol, 16, Qt::black).isNull()) << symbol;
    // These must have a bundled image, so they do not depend on the installed icon theme.
    for (const char* symbol : {"tray.full", "square.grid.2x2", "square.stack", "bolt"})
        EXPECT_FALSE(SymbolImage::bundledImage(symbol).isEmpty()) << symbol;
    // The trash has no bundled image, so the one found for it in the loop above must come from the
    // icon theme.
    EXPECT_TRUE(SymbolImage::bundledImage("trash").isEmpty());
    // An unknown name gives a null pixmap, not a placeholder, which is what gives the null checks
    // above their meaning.
    EXPECT_TRUE(SymbolImage::pixmap("no.such.symbol", 16, Qt::black).isNull());
}

TEST_F(MenuPopupTest, TheToolbarItemIsTheShelfGlyphWithoutAFallback) {
    // The logging callback holds a reference to this list, so it is declared before finderSync and
    // outlives it.
    std::vector<std::string> lines;
    VTFinderSync finderSync(
        {}, "/nonexistent/veltrip-extension", [] { return true; },
        [&](SystemLog::Level, const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(VTFinderSync::toolbarItemName(), "Veltrip");
    EXPECT_EQ(VTFinderSync::toolbarItemToolTip(), "Show the Veltrip Shelf, or stage the selection in it");
    const QIcon image = finderSync.toolbarItemImage();
    EXPECT_FALSE(image.isNull());
    // A mask icon gives just a shape, which the desktop may tint to suit its panel.
    EXPECT_TRUE(image.isMask());
    // The whole list is compared: the line from construction must be the sole one, so fetching the
    // image may not log anything.
    EXPECT_EQ(lines, std::vector<std::string>{"VTFinderSync init — monitoring /"});
}

} // namespace
} // namespace veltrip
