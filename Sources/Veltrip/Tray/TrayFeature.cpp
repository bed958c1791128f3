#include "Veltrip/Tray/TrayFeature.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/Destinations/DestinationsFeature.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/Settings/SettingsFeature.h"
#include "Veltrip/SetupHealth/SetupHealthFeature.h"
#include "Veltrip/Shelf/ShelfFeature.h"
#include "Veltrip/Tray/LumenrailAnchor.h"
#include "Veltrip/Tray/PanelShortcuts.h"
#include "Veltrip/Tray/StatusItem.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace veltrip {

TrayFeature::TrayFeature(AppDelegate& app) : app_(app) {}

TrayFeature::~TrayFeature() = default;

bool TrayFeature::isAvailable(AppAction action) const {
    switch (action) {
    case AppAction::showShelf:
    case AppAction::showDestinations:
    case AppAction::showActivityHistory:
    case AppAction::showSetupHealth:
    case AppAction::showPreferences:
    case AppAction::contactSupport:
    case AppAction::quit:
    case AppAction::closeWindow:
        return true;
    }
    return false;
}

void TrayFeature::perform(AppAction action) {
    switch (action) {
    case AppAction::showShelf:
        app_.shelf().showShelf();
        return;
    case AppAction::showDestinations:
        app_.destinations().showDestinations();
        return;
    case AppAction::showActivityHistory:
        app_.activity().showActivityHistory();
        return;
    case AppAction::showSetupHealth:
        app_.setupHealth().showSetupHealth();
        return;
    case AppAction::showPreferences:
        app_.settings().showPreferences();
        return;
    case AppAction::contactSupport:
        app_.settings().contactSupport();
        return;
    case AppAction::quit:
        app_.fileJobs().terminate();
        return;
    case AppAction::closeWindow:
        if (QWidget* window = QApplication::activeWindow())
            window->close();
        return;
    }
}

void TrayFeature::installAppMenuItems() {
    if (panelShortcuts_)
        return;
    panelShortcuts_ = std::make_unique<PanelShortcuts>(
        AppMenus::windowShortcuts([this](AppAction action) { return isAvailable(action); }),
        [this](AppAction action) { perform(action); });
    qApp->installEventFilter(panelShortcuts_.get());
}

std::vector<AppMenuEntry> TrayFeature::statusMenuEntries() const {
    return AppMenus::statusMenu([this](AppAction action) { return isAvailable(action); });
}

void TrayFeature::installMenuBarItem() {
    if (statusItem_)
        return;
    // Made and shown even without a tray: one that starts later (a login race, a panel restart) picks
    // the icon up then. On Wayland Qt reaches a tray only through a StatusNotifier host that is there
    // when the icon is made; its other way, X11 embedding, has nothing to embed into there, and
    // showing the icon that way would only make Qt complain.
    const bool trayNow = QSystemTrayIcon::isSystemTrayAvailable();
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (!trayNow && wayland)
        VTLog::write("status item: no tray in this Wayland session; Veltrip stays reachable through the file "
                     "manager's Veltrip menu");
    else if (!trayNow)
        VTLog::write("status item: no system tray yet; the icon appears when one starts, and Veltrip stays "
                     "reachable through the file manager's Veltrip menu");
    statusItem_ = std::make_unique<StatusItem>();
    auto menu = AppMenus::buildMenu(statusMenuEntries(), [this](AppAction action) { perform(action); });
    LumenrailAnchor& anchor = LumenrailAnchor::shared();
    anchor.start();
    anchor.attachMenu(std::move(menu), statusItem_.get());
    if (trayNow || !wayland)
        statusItem_->trayIcon().show();
}

void TrayFeature::refreshMenuBarPresence() {
    if (Preferences::showInMenuBarEnabled()) {
        installMenuBarItem();
        return;
    }
    // The anchor only watches the item and lets go of it by itself.
    statusItem_.reset();
}

} // namespace veltrip
