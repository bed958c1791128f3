/*
 * Describes the tray menu and the window shortcuts as plain entries, then turns such entries into
 * Qt objects. The two list functions ask the availability callback once per action while they
 * build, so an entry's enabled state is a snapshot. Both builders go through makeAction, which
 * ties each QAction to the perform callback; they differ in who owns the actions and in whether
 * entries without a shortcut are kept.
 */
#include "Veltrip/Tray/AppMenus.h"

#include "VeltripCore/Support/SupportCopiedBox.h"
#include "VeltripDesktop/ControlTitle.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace veltrip::AppMenus {

namespace {

AppMenuEntry entry(AppAction action, std::string title, std::string shortcut,
                   const IsAvailable& isAvailable) {
    return AppMenuEntry{action, std::move(title), std::move(shortcut), {}, isAvailable(action)};
}

AppMenuEntry separator() {
    return AppMenuEntry{std::nullopt, {}, {}, {}, true};
}

// The entry must have an action, as it is dereferenced without a check; both callers sort out
// separators first.
QAction* makeAction(const AppMenuEntry& item, const Perform& perform, QObject* parent) {
    auto* action = new QAction(ControlTitle::literal(item.title), parent);
    if (!item.shortcut.empty())
        action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut), QKeySequence::PortableText));
    if (!item.toolTip.empty())
        action->setToolTip(QString::fromStdString(item.toolTip));
    action->setEnabled(item.enabled);
    const AppAction which = *item.action;
    // The callback and the action value are captured by copy, so neither the entry list nor the
    // caller's callback has to outlive this call.
    QObject::connect(action, &QAction::triggered, action, [perform, which] { perform(which); });
    return action;
}

} // namespace

std::string supportToolTip() {
    return "Copies a message for " + std::string(SupportCopiedBox::email) + " and shows where to send it";
}

std::vector<AppMenuEntry> statusMenu(const IsAvailable& isAvailable) {
    AppMenuEntry support = entry(AppAction::contactSupport, "Veltrip Support", "", isAvailable);
    support.toolTip = supportToolTip();
    return {
        entry(AppAction::showShelf, "Show Shelf", "", isAvailable),
        separator(),
        entry(AppAction::showDestinations, "Destinations…", "", isAvailable),
        entry(AppAction::showActivityHistory, "Activity History…", "", isAvailable),
        entry(AppAction::showSetupHealth, "Setup Health…", "", isAvailable),
        entry(AppAction::showPreferences, "Settings…", "Ctrl+,", isAvailable),
        separator(),
        support,
        separator(),
        entry(AppAction::quit, "Quit Veltrip", "Ctrl+Q", isAvailable),
    };
}

std::vector<AppMenuEntry> windowShortcuts(const IsAvailable& isAvailable) {
    return {
        entry(AppAction::showShelf, "Show Shelf", "Ctrl+S", isAvailable),
        entry(AppAction::showPreferences, "Settings…", "Ctrl+,", isAvailable),
        entry(AppAction::quit, "Quit Veltrip", "Ctrl+Q", isAvailable),
        entry(AppAction::closeWindow, "Close", "Ctrl+W", isAvailable),
    };
}

std::unique_ptr<QMenu> buildMenu(const std::vector<AppMenuEntry>& entries, const Perform& perform) {
    auto menu = std::make_unique<QMenu>();
    // QMenu hides its actions' tooltips by default, and the support entry relies on one.
    menu->setToolTipsVisible(true);
    for (const AppMenuEntry& item : entries) {
        if (!item.action)
            menu->addSeparator();
        else
            menu->addAction(makeAction(item, perform, menu.get()));
    }
    return menu;
}

QList<QAction*> buildShortcutActions(const std::vector<AppMenuEntry>& entries, const Perform& perform,
                                     QObject* parent) {
    QList<QAction*> actions;
    for (const AppMenuEntry& item : entries) {
        // Leaves out separators and entries without a key. The four window entries give four
        // actions, whereas the ten rows of the status menu would give two, Settings and Quit.
        if (!item.action || item.shortcut.empty())
            continue;
        QAction* action = makeAction(item, perform, parent);
        action->setShortcutContext(Qt::WindowShortcut);
        actions.append(action);
    }
    return actions;
}

} // namespace veltrip::AppMenus
