#pragma once

#include "Veltrip/SetupHealth/SetupHealthSystem.h"

#include "VeltripCore/SetupHealth/SetupHealthRawStatus.h"
#include "VeltripCore/SetupHealth/SetupHealthSettingsPane.h"
#include "VeltripPlatform/Scheduler.h"
#include "VeltripPlatform/Workspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace veltrip {

// The app's one place that asks the session about the five integration points and changes them:
// the file-manager entries (the extension), the window manager (Accessibility), the user's folders
// (Full Disk Access), the file manager on the session bus (Automation) and the autostart entry
// (the login item). The probes run on any thread, never start a program and each gives up within
// about a second; the actions run on the main thread.
class SetupHealthRuntime {
public:
    SetupHealthRuntime(SetupHealthSystem system, Scheduler& scheduler, Workspace& workspace);

    // All five readings. Asks the user nothing.
    SetupHealthRawStatus rawStatus() const;
    AutomationPermissionStatus finderAutomationStatus(bool askUserIfNeeded) const;
    LaunchAtLoginStatus launchAtLoginStatus() const;

    // The autostart entry written for this app, or removed; the reason when that failed.
    std::optional<std::string> enableLaunchAtLogin() const;
    std::optional<std::string> disableLaunchAtLogin() const;

    // This desktop's step for the pane: the extensions pane installs the file-manager entries (the
    // reason comes back when that failed), the login items pane shows the autostart folder, and the
    // privacy panes open the desktop's settings program.
    std::optional<std::string> openSettingsPane(SetupHealthSettingsPane pane) const;
    // Opens the pane at once when the window manager already lets the app follow windows; otherwise
    // there is no system question to wait for, and the pane opens two seconds on.
    void askThenOpenAccessibilitySettings(SetupHealthSettingsPane pane) const;
    // Starts the helper that opens the app again with Setup Health once this process is gone, then
    // calls `terminate`; when the helper cannot start, logs, beeps and keeps running.
    void quitAndReopen(const std::function<void()>& terminate) const;

    // The folder the guidance tells the user to look in.
    static std::string appFolderName();
    // The running system's major version (os-release VERSION_ID).
    static int osMajor();
    // The helper's script: wait up to about 20 seconds for `pid` to end, then exec "$0" "$1" only if
    // it did.
    static std::string reopenScript(pid_t pid);

    const SetupHealthSystem& system() const { return system_; }

private:
    FinderSyncExtensionStatus finderSyncExtensionStatus() const;

    SetupHealthSystem system_;
    Scheduler& scheduler_;
    Workspace& workspace_;
    // Held by the delayed pane opening, which does nothing once the runtime is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace veltrip
