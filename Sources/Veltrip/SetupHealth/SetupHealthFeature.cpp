/*
 * Owns the Setup Health runtime and its window, and turns what the user clicks there into runtime
 * calls and alerts. The window is built on first use and gets three callbacks: one that takes a
 * reading, one for a row's action and one for Quit & Reopen. The last two come back into this
 * class through a weak pointer to the application object, while the reading goes straight to the
 * runtime. Alerts go through one private method, which attaches them to the window when it is
 * visible.
 */
#include "Veltrip/SetupHealth/SetupHealthFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/SetupHealth/SetupHealthWindowController.h"
#include "Veltrip/Shelf/ShelfFeature.h"
#include "Veltrip/Shelf/ShelfWindowController.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"

#include <QApplication>

namespace veltrip {

SetupHealthFeature::SetupHealthFeature(AppDelegate& app)
    : app_(app),
      runtime_(std::make_unique<SetupHealthRuntime>(app.services().setupHealthSystem,
                                                    app.services().mainQueue, app.services().workspace,
                                                    *app.services().fileManagerOwner)) {}

// Defaulted here because the header only forward-declares SetupHealthWindowController, and its
// unique_ptr needs the full type to delete it. Members are destroyed in reverse order, so the
// window goes before the runtime.
SetupHealthFeature::~SetupHealthFeature() = default;

SetupHealthWindowController& SetupHealthFeature::setupHealthWindowController() {
    if (windowController_)
        return *windowController_;
    // The provider runs off the main thread: it holds only the runtime, which outlives the window.
    auto provider = [runtime = runtime_.get()] { return SetupHealthPolicy::snapshot(runtime->rawStatus()); };
    auto action = [weak = app_.lifetime()](const SetupHealthItem& item) {
        if (auto self = weak.lock())
            self->setupHealth().handleSetupHealthAction(item);
    };
    auto reopen = [weak = app_.lifetime()] {
        if (auto self = weak.lock())
            self->setupHealth().handleSetupHealthReopen();
    };
    windowController_ = std::make_unique<SetupHealthWindowController>(
        std::move(provider), std::move(action), std::move(reopen), app_.services().mainQueue,
        app_.services().scheduler);
    app_.services().fileManagerOwner->keepNaming(windowController_.get());
    return *windowController_;
}

void SetupHealthFeature::showSetupHealth(QWidget* opener) {
    SetupHealthWindowController& controller = setupHealthWindowController();
    // Passed on at every show, not only when the window is built, since the value can differ
    // between shows.
    controller.setShelfFloats(app_.shelf().shelfWindowController().windowsUnseen());
    controller.showWindow(opener);
    controller.window()->raise();
    controller.window()->activateWindow();
    // Ends the automatic showing at first run; a window opened by hand counts as well.
    Preferences::setHasShownSetupHealth(true);
    VTLog::write("setup health: show requested");
}

void SetupHealthFeature::showSetupHealthOnFirstRunIfNeeded() {
    if (Preferences::hasShownSetupHealth())
        return;
    // Posted to the main thread; the flag is set only when that call runs, by showSetupHealth.
    app_.postToMain([](AppDelegate& self) { self.setupHealth().showSetupHealth(); });
}

void SetupHealthFeature::handleSetupHealthAction(const SetupHealthItem& item) {
    // Both must match: a launch-at-login row whose button carries another title falls through to
    // the settings pane below.
    if (item.requirement == SetupHealthRequirement::launchAtLogin &&
        item.actionTitle == SetupHealthPolicy::enableAction) {
        if (const auto failure = runtime_->enableLaunchAtLogin()) {
            VTLog::write("setup health: launch at login enable failed: " + *failure);
            presentSetupHealthActionError("Couldn\u2019t enable Launch at Login", *failure);
        } else {
            VTLog::write("setup health: launch at login enable requested");
        }
        // Runs after success and failure alike, so the row shows the state that was really
        // reached.
        setupHealthWindowController().refresh();
        return;
    }
    // A row without a pane has nothing to open, and the calls below dereference the pane.
    if (!item.settingsPane)
        return;
    if (item.requirement == SetupHealthRequirement::accessibility) {
        const auto message = runtime_->askThenOpenAccessibilitySettings(*item.settingsPane);
        present(message.title, message.detail, Alert::Style::informational);
        return;
    }
    // Here the extensions pane is a step that can fail: installing the file-manager entries.
    if (const auto failure = runtime_->openSettingsPane(*item.settingsPane))
        presentSetupHealthActionError("Couldn\u2019t install the file manager menus", *failure);
}

void SetupHealthFeature::openSettingsFromHint(SetupHealthSettingsPane pane) {
    if (pane == SetupHealthSettingsPane::accessibility) {
        const auto message = runtime_->askThenOpenAccessibilitySettings(pane);
        present(message.title, message.detail, Alert::Style::informational);
        return;
    }
    runtime_->openSettingsPane(pane);
}

void SetupHealthFeature::handleSetupHealthReopen() {
    // A job that waits has no panel yet, and a scan has none at all: quitting now would drop them.
    if (app_.fileOpQueue().busy() || app_.scanQueue().busy()) {
        VTLog::write("setup health: Quit & Reopen refused, a transfer is running");
        QApplication::beep();
        app_.jobSteps().resultHUDWindowController().showNotice(
            "exclamationmark.triangle", HUDTint::systemYellow, "A transfer is running",
            "Quit & Reopen once it finishes.", std::nullopt);
        return;
    }
    // The runtime calls this only once the reopen helper has started, so a failed start leaves the
    // app running. Quitting goes through the file jobs feature.
    runtime_->quitAndReopen([weak = app_.lifetime()] {
        if (auto self = weak.lock())
            self->fileJobs().terminate();
    });
}

void SetupHealthFeature::presentSetupHealthActionError(const std::string& title, const std::string& detail) {
    present(title, detail, Alert::Style::warning);
}

void SetupHealthFeature::present(const std::string& title, const std::string& detail, Alert::Style style) {
    Alert alert;
    alert.style = style;
    alert.messageText = title;
    alert.informativeText = detail;
    // One button, so the answer of runModal carries no choice and is ignored.
    alert.buttons = {"OK"};
    // The getter would build a window only to attach the alert to it.
    if (windowController_ && windowController_->window()->isVisible())
        alert.sheetWindow = static_cast<std::uintptr_t>(windowController_->window()->winId());
    app_.services().alerts.runModal(alert);
}

} // namespace veltrip
