/*
 * Checks the tray menu and the window shortcuts that AppMenus produces, first as plain entries and
 * then as the Qt actions built from them. A predicate passed in answers per action whether it is
 * available, and a callback records what triggering performs, so no real feature has to stand
 * behind the commands. Entries without an action are separators; they take up an index like the
 * others, so the numeric positions used in the assertions count them too.
 */
#include "GuiTest.h"

#include "Veltrip/Tray/AppMenus.h"

#include <QAction>
#include <QMenu>

#include <set>

namespace veltrip {
namespace {

class AppMenusTest : public testing::GuiTest {};

// Writes a separator as "---", so one comparison covers both the wording and the grouping. What
// decides is the missing action, whatever the entry's title holds.
std::vector<std::string> titles(const std::vector<AppMenuEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries)
        result.push_back(entry.action ? entry.title : "---");
    return result;
}

TEST_F(AppMenusTest, StatusMenuItemsInOrder) {
    const auto entries = AppMenus::statusMenu([](AppAction) { return true; });
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"Show Shelf", "---", "Destinations…",
                                                         "Activity History…", "Setup Health…", "Settings…",
                                                         "---", "Veltrip Support", "---", "Quit Veltrip"}));
    // Positions include separators: 5 is Settings…, 7 is Veltrip Support and 9 is Quit Veltrip. An
    // entry inserted earlier in the menu shifts all three.
    EXPECT_EQ(entries[5].shortcut, "Ctrl+,");
    EXPECT_EQ(entries[9].shortcut, "Ctrl+Q");
    EXPECT_EQ(entries[7].toolTip, "Copies a message for support@olvane.com and shows where to send it");
}

TEST_F(AppMenusTest, ActionsWithoutTheirFeatureAreShownDisabled) {
    // The predicate returns false for these two, and both must stay in the list with enabled off
    // rather than drop out of it.
    const std::set<AppAction> missing = {AppAction::showShelf, AppAction::contactSupport};
    const auto entries = AppMenus::statusMenu([&](AppAction action) { return missing.count(action) == 0; });
    std::vector<std::pair<std::string, bool>> states;
    for (const auto& entry : entries) {
        // Leaves out the three separators, so ten entries give seven states.
        if (entry.action)
            states.emplace_back(entry.title, entry.enabled);
    }
    EXPECT_EQ(states, (std::vector<std::pair<std::string, bool>>{{"Show Shelf", false},
                                                                 {"Destinations…", true},
                                                                 {"Activity History…", true},
                                                                 {"Setup Health…", true},
                                                                 {"Settings…", true},
                                                                 {"Veltrip Support", false},
                                                                 {"Quit Veltrip", true}}));
}

TEST_F(AppMenusTest, TheBuiltMenuCarriesTheEntriesAndPerformsTheirActions) {
    const auto entries =
        AppMenus::statusMenu([](AppAction action) { return action != AppAction::showShelf; });
    std::vector<AppAction> performed;
    auto menu = AppMenus::buildMenu(entries, [&](AppAction action) { performed.push_back(action); });
    const auto actions = menu->actions();
    // Fatal on a mismatch, because the loop below uses one index for both the actions and the
    // entries.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(entries.size()));
    for (qsizetype index = 0; index < actions.size(); ++index) {
        const auto& entry = entries[static_cast<std::size_t>(index)];
        EXPECT_EQ(actions[index]->isSeparator(), !entry.action);
        if (!entry.action)
            continue;
        EXPECT_EQ(actions[index]->text().toStdString(), entry.title);
        EXPECT_EQ(actions[index]->isEnabled(), entry.enabled);
        // QAction reports its text as the tool tip when none was set, hence the title for entries
        // with an empty toolTip.
        EXPECT_EQ(actions[index]->toolTip().toStdString(),
                  entry.toolTip.empty() ? entry.title : entry.toolTip);
    }
    actions[2]->trigger();
    actions[9]->trigger();
    actions[0]->trigger(); // disabled: nothing happens
    EXPECT_EQ(performed, (std::vector<AppAction>{AppAction::showDestinations, AppAction::quit}));
}

TEST_F(AppMenusTest, PanelsGetTheWindowCommandsShortcuts) {
    std::vector<AppAction> performed;
    QObject owner;
    const auto actions = AppMenus::buildShortcutActions(
        AppMenus::windowShortcuts([](AppAction) { return true; }),
        [&](AppAction action) { performed.push_back(action); }, &owner);
    std::vector<std::string> keys;
    for (QAction* action : actions) {
        // PortableText keeps the key names independent of platform and language, so the strings
        // can be compared literally.
        keys.push_back(action->shortcut().toString(QKeySequence::PortableText).toStdString());
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        // Triggering in list order lines up performed with keys: Ctrl+S shows the Shelf, and
        // Ctrl+W at the end closes the window.
        action->trigger();
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+S", "Ctrl+,", "Ctrl+Q", "Ctrl+W"}));
    EXPECT_EQ(performed, (std::vector<AppAction>{AppAction::showShelf, AppAction::showPreferences,
                                                 AppAction::quit, AppAction::closeWindow}));
}

} // namespace
} // namespace veltrip
