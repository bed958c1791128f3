/*
 * Reads the state of the app's desktop integration and carries out the steps that change it.
 * rawStatus collects the readings into one plain record; the other methods write or remove
 * entries, open folders, prepare the file manager, explain the window manager or restart the app.
 * Failures are returned as text or only logged. Work that waits for the file manager runs on a
 * private serial queue and reports back on the main queue.
 */
#include "Veltrip/SetupHealth/SetupHealthRuntime.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/SetupHealth/AutostartEntry.h"
#include "VeltripCore/SetupHealth/FileManagerEntries.h"
#include "VeltripCore/SetupHealth/FullDiskAccessProbe.h"
#include "VeltripDesktop/FileManagerTitleSetting.h"
#include "VeltripPlatform/FileWrite.h"

#include <QApplication>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <unistd.h>

namespace veltrip {

SetupHealthRuntime::SetupHealthRuntime(SetupHealthSystem system, MainQueue& mainQueue, Workspace& workspace,
                                       const FileManagerOwner& fileManager)
    : system_(std::move(system)), mainQueue_(mainQueue), workspace_(workspace), fileManager_(fileManager),
      fileManagerSteps_(std::make_unique<SerialQueue>("com.olvane.veltrip.setupHealth.fileManager")) {}

SetupHealthRuntime::~SetupHealthRuntime() = default;

SetupHealthRawStatus SetupHealthRuntime::rawStatus() const {
    SetupHealthRawStatus raw;
    raw.finderSync = finderSyncExtensionStatus();
    raw.accessibilityTrusted = system_.windowManager().followsWindows();
    raw.fullDiskAccess = FullDiskAccessProbe::status(FullDiskAccessProbe::userFolders());
    // False keeps a mere reading from prompting the user.
    raw.automation = finderAutomationStatus(false);
    raw.launchAtLogin = launchAtLoginStatus();
    raw.fileManager = fileManager_.name();
    raw.fileManagerTellsFolders = tellsItsFolders(fileManager_.kind());
    raw.titleSettingNeedsRestart = FileManagerTitleSetting::takesEffectAfterRestart(fileManager_.kind());
    raw.waylandSession = system_.waylandSession();
    return raw;
}

FinderSyncExtensionStatus SetupHealthRuntime::finderSyncExtensionStatus() const {
    const auto listing = FileManagerEntries::listing(system_.extensionProgram, fileManager_.kind());
    // Only exit status 0 makes the output worth parsing; any other status is logged with the
    // trimmed error text and reported as unknown, not as disabled.
    if (listing.exitStatus == 0)
        return parsePlugInKitElection(listing.output, SharedPaths::extensionBundleID);
    VTLog::write(fmt::format("setup health: pluginkit exited {} {}", listing.exitStatus,
                             Text::trimmed(listing.error)));
    return FinderSyncExtensionStatus::unknown;
}

AutomationPermissionStatus SetupHealthRuntime::finderAutomationStatus(bool askUserIfNeeded) const {
    return system_.finderAutomation(askUserIfNeeded);
}

namespace {

// `entry` names one entry of the kind ("file-manager entry"), `entries` all of them.
void logRefresh(const EntryRefresh& refresh, std::string_view entry, std::string_view entries,
                const std::string& program) {
    // Rewritten entries are logged even when the refresh also ended in an error, so a partly
    // finished refresh still shows what changed.
    for (const auto& rewrite : refresh.rewritten) {
        switch (rewrite.standing) {
        case EntryProgram::Standing::ours:
            VTLog::write(fmt::format("setup health: {} updated to this version: {}", entry, rewrite.path));
            break;
        case EntryProgram::Standing::gone:
            VTLog::write(fmt::format("setup health: {} {} ran {}, which is gone; it runs {} now", entry,
                                     rewrite.path, rewrite.former, program));
            break;
        case EntryProgram::Standing::otherCopy:
        case EntryProgram::Standing::foreign:
            VTLog::write(fmt::format("setup health: {} {} ran another copy of Veltrip, {}; it runs {} now",
                                     entry, rewrite.path, rewrite.former, program));
            break;
        }
    }
    if (refresh.error)
        VTLog::write(fmt::format("setup health: updating the {} failed: {}", entries, *refresh.error));
}

} // namespace

// The two refreshes are independent: an error in the first is logged and the second still runs.
// The file-manager entries point at the extension program, the autostart entry at the app itself.
void SetupHealthRuntime::refreshEntries() const {
    logRefresh(FileManagerEntries::refresh(system_.extensionProgram, system_.otherCopies),
               "file-manager entry", "file-manager entries", system_.extensionProgram);
    logRefresh(AutostartEntry::refresh(system_.appProgram, system_.otherCopies), "autostart entry",
               "autostart entry", system_.appProgram);
}

LaunchAtLoginStatus SetupHealthRuntime::launchAtLoginStatus() const {
    return AutostartEntry::status();
}

std::optional<std::string> SetupHealthRuntime::enableLaunchAtLogin() const {
    return AutostartEntry::enable(system_.appProgram);
}

std::optional<std::string> SetupHealthRuntime::disableLaunchAtLogin() const {
    return AutostartEntry::disable();
}

// Only the extensions pane hands a failure back, and SetupHealthFeature words its error alert for
// that case alone. The other panes return nothing even when a step fails, so an empty result does
// not prove that the pane opened.
std::optional<std::string> SetupHealthRuntime::openSettingsPane(SetupHealthSettingsPane pane) {
    switch (pane) {
    case SetupHealthSettingsPane::finderExtensions: {
        const auto outcome = FileManagerEntries::install(system_.extensionProgram);
        for (const auto& note : outcome.notes)
            VTLog::write("setup health: " + note);
        if (outcome.error) {
            VTLog::write("setup health: installing the file-manager entries failed: " + *outcome.error);
            return outcome.error;
        }
        VTLog::write("setup health: file-manager entries installed, running " + system_.extensionProgram);
        return std::nullopt;
    }
    case SetupHealthSettingsPane::loginItems: {
        // Made first, so there is a folder to show before anything was ever started at login.
        if (const auto made = FileWrite::makeFolders(AutostartEntry::folder(), 0700); !made.ok) {
            VTLog::write("setup health: no autostart folder: " + made.error);
            return std::nullopt;
        }
        workspace_.activateFileViewerSelecting({AutostartEntry::folder()});
        return std::nullopt;
    }
    case SetupHealthSettingsPane::fullDiskAccess: {
        if (const auto refused = FullDiskAccessProbe::firstRefused(FullDiskAccessProbe::userFolders())) {
            VTLog::write("setup health: showing " + *refused + ", which Veltrip may not list");
            workspace_.open(*refused);
        } else {
            VTLog::write("setup health: no user folder refuses Veltrip");
        }
        return std::nullopt;
    }
    case SetupHealthSettingsPane::automation:
        // The task captures a copy of the prepare step and a reference to the main queue, not
        // `this`. prepare() is called in the inner lambda's capture list, so it runs on the
        // background queue, and only its finished result travels to the main queue for logging.
        fileManagerSteps_->async([prepare = system_.prepareFileManager, &mainQueue = mainQueue_] {
            mainQueue.async([step = prepare()] {
                for (const auto& note : step.notes)
                    VTLog::write("setup health: Automation: " + note);
                if (step.error)
                    VTLog::write("setup health: Automation: " + *step.error);
            });
        });
        return std::nullopt;
    case SetupHealthSettingsPane::accessibility:
        break;
    }
    return std::nullopt;
}

SetupHealthRuntime::Message
SetupHealthRuntime::askThenOpenAccessibilitySettings(SetupHealthSettingsPane) const {
    const WindowManagerCheck::Report report = system_.windowManager();
    std::string title;
    std::string detail;
    // Checked from the outside in: without a display no window manager can be found, and without a
    // window manager there is nothing to list as missing.
    if (!report.displayAnswered) {
        title = "No X11 display";
        detail = "Veltrip follows file-manager windows through an X11 display, and none answered. Under "
                 "Wayland, sign in to an X11 session.";
    } else if (!report.windowManager) {
        title = "No window manager found";
        detail = "The display has no window manager that keeps the list of windows (EWMH). Start one, "
                 "such as the desktop's own, then refresh this check.";
    } else {
        // The dereference relies on the branch above having handled the unset case. Unset means no
        // window manager was found; an empty string means one runs without giving its name.
        const std::string name = report.windowManager->empty() ? "The window manager" : *report.windowManager;
        title = "Window manager: " + name;
        if (report.missing.empty()) {
            detail = name + " keeps the window stack and the active window, so the Shelf can follow "
                            "file-manager windows.";
        } else {
            detail = name + " does not publish " + fmt::format("{}", fmt::join(report.missing, " or ")) +
                     ", which the Shelf needs to follow file-manager windows. A window manager that "
                     "does (such as the desktop's own) makes this work.";
        }
    }
    VTLog::write("setup health: Accessibility: " + title);
    return {title, detail};
}

void SetupHealthRuntime::quitAndReopen(const std::function<void()>& terminate) const {
    // After -c and the script, sh takes the next arguments as $0 and $1, so the app's path and the
    // flag reach the script as data, and a path with spaces needs no escaping.
    const auto started = system_.start(
        "/bin/sh", {"-c", reopenScript(::getpid()), system_.appProgram, "--reopen-setup-health"});
    // Quitting without a running helper would leave the user with no app, so terminate is not
    // called on this path.
    if (!started.started()) {
        VTLog::write("setup health: Quit & Reopen could not start the reopen helper: " + started.error);
        QApplication::beep();
        return;
    }
    VTLog::write("setup health: Quit & Reopen: quitting; the helper opens " + system_.appProgram +
                 " once this copy is gone");
    terminate();
}

// kill -0 sends no signal, it only tests whether the process exists. The loop makes at most 100
// rounds of 0.2 seconds: a copy gone after 3 seconds ends it after some 15 rounds and the app
// starts. If the process is still there after round 100, the last test succeeds, exec is skipped
// and no second copy appears beside the first.
std::string SetupHealthRuntime::reopenScript(pid_t pid) {
    return fmt::format("i=0; while /bin/kill -0 {0} 2>/dev/null && [ $i -lt 100 ]; do /bin/sleep 0.2; "
                       "i=$((i+1)); done; /bin/kill -0 {0} 2>/dev/null || exec \"$0\" \"$1\"",
                       pid);
}

} // namespace veltrip
