/*
 * Builds the Settings window on first request and wires its switches and buttons to the features
 * that carry them out: Setup Health, the shelf, the tray, the open-app handlers and the support
 * prompts. Every handler captures a weak pointer to the application object and finds its feature
 * only when it is called, so a handler that runs after the app is gone does nothing or gives a
 * fallback answer. The support message can also be asked for without that window.
 */
#include "Veltrip/Settings/SettingsFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/Settings/PreferencesWindowController.h"
#include "Veltrip/Settings/SupportReport.h"
#include "Veltrip/SetupHealth/SetupHealthFeature.h"
#include "Veltrip/Shelf/ShelfFeature.h"
#include "Veltrip/Shelf/ShelfWindowController.h"
#include "Veltrip/SmallHandlers/SmallHandlersFeature.h"
#include "Veltrip/Tray/TrayFeature.h"

#include "VeltripCore/Channel/VTLog.h"

namespace veltrip {

SettingsFeature::SettingsFeature(AppDelegate& app) : app_(app) {}

// Defaulted here, where PreferencesWindowController is a complete type; the header only declares
// it, and unique_ptr cannot delete an incomplete type.
SettingsFeature::~SettingsFeature() = default;

void SettingsFeature::showPreferences() {
    PreferencesWindowController& controller = prefsWindowController();
    controller.showWindow();
    controller.window()->activateWindow();
}

// The null window means no sheet is attached, even while Settings is open.
void SettingsFeature::contactSupport() {
    SupportReport::contactSupport(app_.services(), nullptr);
}

PreferencesWindowController& SettingsFeature::prefsWindowController() {
    if (prefsWindowController_)
        return *prefsWindowController_;
    // A strong pointer stored in the window's handlers would keep the application object alive as
    // long as the window holds them.
    const std::weak_ptr<AppDelegate> weak = app_.lifetime();
    PreferencesWindowController::Handlers handlers;
    // Asks the getter again instead of capturing the window, which does not exist yet while the
    // handlers are being filled in.
    handlers.onShowSetupHealth = [weak] {
        if (auto self = weak.lock())
            self->setupHealth().showSetupHealth(self->settings().prefsWindowController().window());
    };
    handlers.onShelfPositionChanged = [weak] {
        if (auto self = weak.lock())
            self->shelf().applyPositionPreference();
    };
    handlers.onKeyboardShuttleChanged = [weak](bool enabled) {
        if (auto self = weak.lock())
            self->shelf().setKeyboardShuttleEnabled(enabled);
    };
    handlers.launchAtLoginStateProvider = [weak] {
        auto self = weak.lock();
        return self ? self->setupHealth().runtime().launchAtLoginStatus()
                    : LaunchAtLoginStatus::notRegistered;
    };
    // An error from the runtime ends the call as failed. After a successful enable the status is
    // read once more, because the request can succeed and still need approval: enabling with a
    // status of requiresApproval reports requiresApproval, while disabling skips that check and
    // reports ok.
    handlers.setLaunchAtLogin = [weak](bool enabled) {
        auto self = weak.lock();
        if (!self)
            return LaunchAtLoginToggleOutcome::ok();
        const SetupHealthRuntime& runtime = self->setupHealth().runtime();
        if (auto error = enabled ? runtime.enableLaunchAtLogin() : runtime.disableLaunchAtLogin())
            return LaunchAtLoginToggleOutcome::failed(*error);
        if (enabled && runtime.launchAtLoginStatus() == LaunchAtLoginStatus::requiresApproval)
            return LaunchAtLoginToggleOutcome::requiresApproval();
        return LaunchAtLoginToggleOutcome::ok();
    };
    handlers.shelfFloats = [weak] {
        auto self = weak.lock();
        return self && self->shelf().shelfWindowController().windowsUnseen();
    };
    handlers.openAppInstalledProvider = [weak](OpenAppKind kind) {
        auto self = weak.lock();
        return self && self->smallHandlers().openAppInstalled(kind);
    };
    handlers.onOpenAppOverridesChanged = [weak] {
        if (auto self = weak.lock())
            self->smallHandlers().refreshOpenAppAvailability();
    };
    handlers.onShowInMenuBarChanged = [weak](bool) {
        if (auto self = weak.lock())
            self->tray().refreshMenuBarPresence();
    };
    // Desktop applications carry no identifiers that could clash with the shuttle, so the running
    // list stays empty; a clash here is a key another program grabbed before the shuttle could.
    handlers.shuttleKeysHeldElsewhere = [weak] {
        auto self = weak.lock();
        return self ? self->shelf().shuttleKeysHeldElsewhere() : std::vector<ShuttleHotkeys::Hotkey>();
    };
    // With the app gone this answers true, unlike the yes-or-no handlers above, which answer
    // false.
    handlers.shuttleShortcutsAvailable = [weak] {
        auto self = weak.lock();
        return !self || self->shelf().shuttleShortcutsAvailable();
    };
    handlers.shuttleDesktopBinding = [weak] {
        auto self = weak.lock();
        return self ? self->shelf().shuttleDesktopBinding() : std::nullopt;
    };
    handlers.observeShuttle = [weak](std::function<void()> changed) {
        if (auto self = weak.lock())
            self->shelf().observeShuttle(std::move(changed));
    };
    handlers.onReportBug = [weak](QWidget* window) {
        if (auto self = weak.lock())
            SupportReport::reportBug(self->services(), self->setupHealth().runtime().rawStatus(), window);
    };
    handlers.onContactSupport = [weak](QWidget* window) {
        if (auto self = weak.lock())
            SupportReport::contactSupport(self->services(), window);
    };
    handlers.openLoginItemsSettings = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto error = self->setupHealth().runtime().openSettingsPane(SetupHealthSettingsPane::loginItems))
            VTLog::write("settings: login items not shown: " + *error);
    };
    prefsWindowController_ = std::make_unique<PreferencesWindowController>(
        std::move(handlers), app_.services().alerts, SupportReport::versionInfo().osName);
    // Must follow the assignment, since before it get() is null. Only a raw pointer is handed
    // over; prefsWindowController_ stays the owner.
    app_.services().fileManagerOwner->keepNaming(prefsWindowController_.get());
    return *prefsWindowController_;
}

} // namespace veltrip
