#pragma once

#include "Veltrip/SetupHealth/SetupHealthSystem.h"

#include "VeltripCore/SetupHealth/SetupHealthRawStatus.h"
#include "VeltripCore/SetupHealth/SetupHealthSettingsPane.h"
#include "VeltripDesktop/FileManagerOwner.h"
#include "VeltripPlatform/MainQueue.h"
#include "VeltripPlatform/SerialQueue.h"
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
    // What an action has to tell the user.
    struct Message {
        std::string title;
        std::string detail;

        bool operator==(const Message&) const = default;
    };

    // `fileManager` names the file manager in the readings; it outlives the runtime.
    SetupHealthRuntime(SetupHealthSystem system, MainQueue& mainQueue, Workspace& workspace,
                       const FileManagerOwner& fileManager);
    ~SetupHealthRuntime();

    // All five readings. Asks the user nothing.
    SetupHealthRawStatus rawStatus() const;
    AutomationPermissionStatus finderAutomationStatus(bool askUserIfNeeded) const;
    LaunchAtLoginStatus launchAtLoginStatus() const;

    // Brings Veltrip's entries up to date with this copy at its start: the file-manager entries an
    // older version installed, and every entry (those and the autostart entry) whose program is gone
    // or, for an installed copy, that runs another copy, so that a deleted build folder or an upgrade
    // leaves no menu and no login start pointing at nothing. Each entry rewritten, or the failure,
    // goes to the log.
    void refreshEntries() const;

    // The autostart entry written for this app, or removed; the reason when that failed.
    std::optional<std::string> enableLaunchAtLogin() const;
    std::optional<std::string> disableLaunchAtLogin() const;

    // This desktop's step for the pane, what fixes what the pane's probe reads: the extensions pane
    // installs the file-manager entries (the reason comes back when that failed), Full Disk Access
    // opens the user folder that refused the app in the file manager, Automation starts the file
    // manager and turns on the preference that lets the app read its folders (in the background;
    // its outcome goes to the log from the main thread), the login items pane shows the autostart folder.
    // Accessibility is `askThenOpenAccessibilitySettings`.
    std::optional<std::string> openSettingsPane(SetupHealthSettingsPane pane);
    // Nothing here can grant it: the window manager either keeps the window stack or it does not.
    // Says which one runs and what it lacks.
    Message askThenOpenAccessibilitySettings(SetupHealthSettingsPane pane) const;
    // Starts the helper that opens the app again with Setup Health once this process is gone, then
    // calls `terminate`; when the helper cannot start, logs, beeps and keeps running.
    void quitAndReopen(const std::function<void()>& terminate) const;

    // The helper's script: wait up to about 20 seconds for `pid` to end, then exec "$0" "$1" only if
    // it did.
    static std::string reopenScript(pid_t pid);

    const SetupHealthSystem& system() const { return system_; }

private:
    FinderSyncExtensionStatus finderSyncExtensionStatus() const;

    SetupHealthSystem system_;
    MainQueue& mainQueue_;
    Workspace& workspace_;
    const FileManagerOwner& fileManager_;
    // The Automation step waits for a file manager to start; it runs here, off the main thread.
    std::unique_ptr<SerialQueue> fileManagerSteps_;
};

} // namespace veltrip
