#pragma once

#include "Veltrip/Tray/AppAction.h"
#include "Veltrip/Tray/AppMenus.h"

#include <memory>
#include <vector>

namespace veltrip {

class AppDelegate;
class PanelShortcuts;
class StatusItem;

// The tray icon and its menu, and the window commands' shortcuts every panel gets.
class TrayFeature {
public:
    explicit TrayFeature(AppDelegate& app);
    ~TrayFeature();

    // Gives every panel the window commands' shortcuts; once.
    void installAppMenuItems();
    // The tray icon and its menu, unless one is installed.
    void installMenuBarItem();
    void refreshMenuBarPresence();
    // The tray icon while it is installed, and the entries of its menu.
    StatusItem* statusItem() const { return statusItem_.get(); }
    std::vector<AppMenuEntry> statusMenuEntries() const;

    bool isAvailable(AppAction action) const;
    void perform(AppAction action);

private:
    AppDelegate& app_;
    std::unique_ptr<StatusItem> statusItem_;
    // Owns the panels' shortcut actions.
    std::unique_ptr<PanelShortcuts> panelShortcuts_;
};

} // namespace veltrip
