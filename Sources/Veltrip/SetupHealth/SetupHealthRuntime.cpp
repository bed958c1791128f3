#include "Veltrip/SetupHealth/SetupHealthRuntime.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/OsRelease.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/SetupHealth/AutostartEntry.h"
#include "VeltripCore/SetupHealth/FileManagerEntries.h"
#include "VeltripCore/SetupHealth/FullDiskAccessProbe.h"
#include "VeltripPlatform/FileWrite.h"

#include <QApplication>

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <unistd.h>

namespace veltrip {

namespace {

// The desktops' settings programs, tried in this order.
constexpr std::array<const char*, 3> settingsPrograms = {"gnome-control-center", "systemsettings",
                                                         "xfce4-settings-manager"};

} // namespace

SetupHealthRuntime::SetupHealthRuntime(SetupHealthSystem system, Scheduler& scheduler, Workspace& workspace)
    : system_(std::move(system)), scheduler_(scheduler), workspace_(workspace) {}

SetupHealthRawStatus SetupHealthRuntime::rawStatus() const {
    SetupHealthRawStatus raw;
    raw.finderSync = finderSyncExtensionStatus();
    raw.accessibilityTrusted = system_.followsWindows();
    raw.fullDiskAccess = FullDiskAccessProbe::status(FullDiskAccessProbe::userFolders());
    raw.automation = finderAutomationStatus(false);
    raw.launchAtLogin = launchAtLoginStatus();
    return raw;
}

FinderSyncExtensionStatus SetupHealthRuntime::finderSyncExtensionStatus() const {
    const auto listing = FileManagerEntries::listing(system_.extensionProgram);
    if (listing.exitStatus == 0)
        return parsePlugInKitElection(listing.output, SharedPaths::extensionBundleID);
    VTLog::write(fmt::format("setup health: pluginkit exited {} {}", listing.exitStatus,
                             Text::trimmed(listing.error)));
    return FinderSyncExtensionStatus::unknown;
}

AutomationPermissionStatus SetupHealthRuntime::finderAutomationStatus(bool askUserIfNeeded) const {
    return system_.finderAutomation(askUserIfNeeded);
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

std::optional<std::string> SetupHealthRuntime::openSettingsPane(SetupHealthSettingsPane pane) const {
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
    case SetupHealthSettingsPane::accessibility:
    case SetupHealthSettingsPane::fullDiskAccess:
    case SetupHealthSettingsPane::automation:
        break;
    }
    for (const char* name : settingsPrograms) {
        const auto program = system_.findProgram(name);
        if (!program)
            continue;
        if (const auto started = system_.start(*program, {}); !started.started())
            VTLog::write(fmt::format("setup health: could not start {}: {}", *program, started.error));
        return std::nullopt;
    }
    VTLog::write(fmt::format("setup health: no settings pane for {} on this desktop", caseName(pane)));
    return std::nullopt;
}

void SetupHealthRuntime::askThenOpenAccessibilitySettings(SetupHealthSettingsPane pane) const {
    if (system_.followsWindows()) {
        openSettingsPane(pane);
        return;
    }
    // Where a system shows its own permission question, the pane waits until that question has had
    // two seconds to appear; here no such question exists, so the wait always runs out.
    scheduler_.after(std::chrono::seconds(2), [this, alive = std::weak_ptr<int>(lifetime_), pane] {
        if (alive.lock())
            openSettingsPane(pane);
    });
}

void SetupHealthRuntime::quitAndReopen(const std::function<void()>& terminate) const {
    const auto started = system_.start(
        "/bin/sh", {"-c", reopenScript(::getpid()), system_.appProgram, "--reopen-setup-health"});
    if (!started.started()) {
        VTLog::write("setup health: Quit & Reopen could not start the reopen helper: " + started.error);
        QApplication::beep();
        return;
    }
    VTLog::write("setup health: Quit & Reopen: quitting; the helper opens " + system_.appProgram +
                 " once this copy is gone");
    terminate();
}

std::string SetupHealthRuntime::appFolderName() {
    return "Applications";
}

int SetupHealthRuntime::osMajor() {
    return OsRelease::majorVersion(OsRelease::systemText());
}

std::string SetupHealthRuntime::reopenScript(pid_t pid) {
    return fmt::format("i=0; while /bin/kill -0 {0} 2>/dev/null && [ $i -lt 100 ]; do /bin/sleep 0.2; "
                       "i=$((i+1)); done; /bin/kill -0 {0} 2>/dev/null || exec \"$0\" \"$1\"",
                       pid);
}

} // namespace veltrip
