#pragma once

#include "Veltrip/SetupHealth/SetupHealthRuntime.h"

#include "VeltripCore/SetupHealth/SetupHealthItem.h"
#include "VeltripPlatform/AlertPresenter.h"

#include <memory>
#include <string>

class QWidget;

namespace veltrip {

class AppDelegate;
class SetupHealthWindowController;

// Setup Health: the window that tells whether the app has what it needs from the desktop, the
// actions of its rows and Quit & Reopen. The probes and system actions are the runtime's.
class SetupHealthFeature {
public:
    explicit SetupHealthFeature(AppDelegate& app);
    ~SetupHealthFeature();

    // The probes and system actions, for Settings and the other features too.
    SetupHealthRuntime& runtime() { return *runtime_; }
    // The one window, made on first use.
    SetupHealthWindowController& setupHealthWindowController();

    // Shows the window in front with a fresh reading and records that it was shown; in front of
    // `opener` too, the window it was opened from, when there is one.
    void showSetupHealth(QWidget* opener = nullptr);
    // At launch: the window comes up by itself until it has been shown once.
    void showSetupHealthOnFirstRunIfNeeded();
    // A row's action button: "Enable" switches the login item on; every other action opens its pane.
    void handleSetupHealthAction(const SetupHealthItem& item);
    // A permission hint's "Open Settings" elsewhere in the app: Accessibility asks first, every other
    // pane opens at once. A hint shows no failure; the runtime logs it.
    void openSettingsFromHint(SetupHealthSettingsPane pane);
    // Quit & Reopen; refused while any file job or scan runs or waits.
    void handleSetupHealthReopen();
    // A sheet on the Setup Health window while it is visible, else an alert of its own.
    void presentSetupHealthActionError(const std::string& title, const std::string& detail);

private:
    void present(const std::string& title, const std::string& detail, Alert::Style style);

    AppDelegate& app_;
    // Before the window, so the window's reads end while the runtime still exists.
    std::unique_ptr<SetupHealthRuntime> runtime_;
    std::unique_ptr<SetupHealthWindowController> windowController_;
};

} // namespace veltrip
