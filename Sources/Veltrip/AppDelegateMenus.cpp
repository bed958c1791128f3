/*
 * Carries out the app's menu, tray and shortcut commands. isAvailable says whether a command can
 * be used now and perform runs it; the status menu and the panel shortcuts are both built from
 * these two. The objects behind them live in one Menus struct, which menus() makes on first use.
 * terminate and trackFileJobToken share its token list and quitting flag, so a confirmed quit
 * reaches the jobs already running as well as those that start while it waits.
 */
#include "Veltrip/AppDelegateMenus.h"

#include "Veltrip/LumenrailAnchor.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripDesktop/QtPasteboard.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>

namespace veltrip {

// Makes the shared state on the first call, with its pasteboard already set, so pasteboard() can
// dereference it. The const methods isAvailable and statusItem test menus_ instead, so asking them
// a question creates nothing.
AppDelegate::Menus& AppDelegate::menus() {
    if (!menus_) {
        menus_ = std::make_shared<Menus>();
        menus_->pasteboard = std::make_unique<QtPasteboard>();
    }
    return *menus_;
}

// The Settings and Setup Health windows, the support prompt and an updater are
// not part of this build: their commands are shown, disabled.
bool AppDelegate::isAvailable(AppAction action) const {
    switch (action) {
    case AppAction::showShelf:
        return menus_ && menus_->shelf;
    case AppAction::showDestinations:
    case AppAction::showActivityHistory:
    case AppAction::quit:
    case AppAction::closeWindow:
        return true;
    case AppAction::showSetupHealth:
    case AppAction::showPreferences:
    case AppAction::checkForUpdates:
    case AppAction::contactSupport:
        return false;
    }
    // The switch has no default, which lets the compiler warn when a new action is left out; a
    // value outside the enum counts as unavailable.
    return false;
}

void AppDelegate::perform(AppAction action) {
    switch (action) {
    case AppAction::showShelf:
        showShelf();
        return;
    case AppAction::showDestinations:
        showDestinations();
        return;
    case AppAction::showActivityHistory:
        showActivityHistory();
        return;
    case AppAction::showSetupHealth:
        showSetupHealth();
        return;
    case AppAction::showPreferences:
        showPreferences();
        return;
    case AppAction::checkForUpdates:
    case AppAction::contactSupport:
        return;
    case AppAction::quit:
        terminate();
        return;
    case AppAction::closeWindow:
        // activeWindow() is null when none of the app's windows has the focus, and the command
        // then does nothing.
        if (QWidget* window = QApplication::activeWindow())
            window->close();
        return;
    }
}

void AppDelegate::showPreferences() {
    logUnhandledVerb(VTCommand::Verb::showPreferences);
}

void AppDelegate::showShelf() {
    if (menus().shelf)
        menus().shelf->showShelf(std::nullopt, true);
}

void AppDelegate::showDestinations() {
    DestinationManagerWindowController& controller = destinationManagerWindowController();
    controller.showWindow();
}

DestinationManagerWindowController& AppDelegate::destinationManagerWindowController() {
    Menus& state = menus();
    if (!state.destinations) {
        QPointer<AppDelegate> weakSelf(this);
        state.destinations = std::make_unique<DestinationManagerWindowController>(
            [weakSelf](std::function<void(CurrentFinderFolder)> completion) {
                // The callback can outlive the delegate. It still answers, with noFolder, so
                // whoever waits for the completion is not left hanging.
                if (!weakSelf) {
                    completion(CurrentFinderFolder::noFolder());
                    return;
                }
                weakSelf->finderWindowLocator().readCurrentFolder(std::move(completion));
            });
    }
    return *state.destinations;
}

FinderWindowLocator& AppDelegate::finderWindowLocator() {
    return menus().finderWindowLocator;
}

Pasteboard& AppDelegate::pasteboard() {
    return *menus().pasteboard;
}

void AppDelegate::setShelfController(std::shared_ptr<ShelfController> controller) {
    menus().shelf = std::move(controller);
}

void AppDelegate::installAppMenuItems() {
    Menus& state = menus();
    // Runs once: a second pass would replace the filter object that the application already uses.
    if (state.panelShortcuts)
        return;
    state.panelShortcuts = std::make_unique<PanelShortcuts>(
        AppMenus::windowShortcuts([this](AppAction action) { return isAvailable(action); }),
        [this](AppAction action) { perform(action); });
    qApp->installEventFilter(state.panelShortcuts.get());
}

std::vector<AppMenuEntry> AppDelegate::statusMenuEntries() const {
    return AppMenus::statusMenu([this](AppAction action) { return isAvailable(action); });
}

StatusItem* AppDelegate::statusItem() const {
    return menus_ ? menus_->statusItem.get() : nullptr;
}

void AppDelegate::installMenuBarItem() {
    Menus& state = menus();
    if (state.statusItem)
        return;
    // Returning before the status item is made leaves it null, so a later call tries again instead
    // of taking the item as installed.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        VTLog::write("status item: this desktop has no system tray; Veltrip stays reachable through the "
                     "file manager's Veltrip menu");
        return;
    }
    state.statusItem = std::make_unique<StatusItem>();
    auto menu = AppMenus::buildMenu(statusMenuEntries(), [this](AppAction action) { perform(action); });
    LumenrailAnchor& anchor = LumenrailAnchor::shared();
    anchor.start();
    anchor.attachMenu(std::move(menu), state.statusItem.get());
    state.statusItem->trayIcon().show();
}

void AppDelegate::refreshMenuBarPresence() {
    if (Preferences::showInMenuBarEnabled()) {
        installMenuBarItem();
        return;
    }
    // The anchor only watches the item and lets go of it by itself.
    if (menus_)
        menus_->statusItem.reset();
}

void AppDelegate::trackFileJobToken(const std::shared_ptr<FileOpCancellationToken>& token) {
    Menus& state = menus();
    // Drops the tokens of ended jobs before adding the new one. The list holds them weakly, so it
    // does not keep a token alive: after three jobs of which two released theirs, the next call
    // leaves two entries, the live one and the new one.
    std::erase_if(state.fileJobTokens, [](const auto& tracked) { return tracked.expired(); });
    if (state.quitting)
        token->cancel();
    state.fileJobTokens.push_back(token);
}

// Quitting in the middle of a file job would leave an item half moved or half copied: the user
// is asked, and a confirmed quit lets each job finish the item it is on and stop there.
void AppDelegate::terminate() {
    Menus& state = menus();
    if (state.quitting)
        return;
    if (!fileOpQueue_.busy()) {
        QCoreApplication::quit();
        return;
    }
    Alert alert;
    alert.messageText = "Quit while files are being moved or copied?";
    alert.informativeText = "Veltrip finishes the item it is working on, then stops. Items not reached yet "
                            "stay where they are.";
    alert.buttons = {"Quit", "Cancel"};
    alert.defaultButton = 1;
    alert.escapeButton = 1;
    // Only index 0, "Quit", goes on. "Cancel" gives 1 and an empty answer holds no index; both
    // differ from 0 and leave the jobs running.
    if (services_.alerts.runModal(alert) != std::optional<std::size_t>(0)) {
        VTLog::write("quit: cancelled, file jobs go on");
        return;
    }
    // Set before the tokens are cancelled: from here on a further quit request returns at the top
    // of terminate, and trackFileJobToken cancels each newcomer.
    state.quitting = true;
    VTLog::write("quit: stopping file jobs after their current item");
    for (const auto& tracked : state.fileJobTokens) {
        if (auto token = tracked.lock())
            token->cancel();
    }
    // Cancelling a token only asks a job to stop, so the real quit is handed on to run after the
    // jobs instead of being called here.
    afterFileJobs([] {
        VTLog::write("quit: file jobs stopped");
        QCoreApplication::quit();
    });
}

} // namespace veltrip
