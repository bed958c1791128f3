#pragma once

#include "VeltripCore/SetupHealth/AutomationPermissionStatus.h"
#include "VeltripCore/SetupHealth/EntryProgram.h"
#include "VeltripDesktop/DesktopSession.h"
#include "VeltripDesktop/WindowManagerCheck.h"
#include "VeltripPlatform/ProcessStarter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// What Setup Health asks of the session beyond the user's files: the window manager, the file
// manager on the session bus and the starting of programs. Tests put scripted answers in their
// place; the files (the menu entries, the autostart entry, the user's folders) are read for real in
// a temporary home.
struct SetupHealthSystem {
    // What the Automation step did to the file manager, for the log.
    struct FileManagerStep {
        std::vector<std::string> notes;
        std::optional<std::string> error;
    };

    // The running app, which the login item and Quit & Reopen start.
    std::string appProgram;
    // The menu program beside it, which the file-manager entries run.
    std::string extensionProgram;
    // Whether this copy takes over the entries of another copy at its start: an installed one does.
    EntryProgram::OtherCopies otherCopies = EntryProgram::OtherCopies::keep;
    // The window manager and whether it lets the app follow other windows (the Accessibility point).
    std::function<WindowManagerCheck::Report()> windowManager;
    // Permission to drive the file manager; `askUserIfNeeded` may show a consent question where the
    // system has one.
    std::function<AutomationPermissionStatus(bool askUserIfNeeded)> finderAutomation;
    // Starts the owner of org.freedesktop.FileManager1 through the bus when none runs, then turns on
    // its preference that lets the app read its folders, where it has one. Blocks for as long as the
    // file manager takes to start: any thread but the main one.
    std::function<FileManagerStep()> prepareFileManager;
    // Whether the session is a Wayland one.
    std::function<bool()> waylandSession = DesktopSession::isWayland;
    // Starts a program detached from the app, as ProcessStarter does.
    std::function<ProcessStarter::Result(const std::string& program,
                                         const std::vector<std::string>& arguments)>
        start;

    // This session's own: the binary behind /proc/self/exe, the menu program in its folder, and
    // whether that folder is an installed one.
    static SetupHealthSystem real();
};

} // namespace veltrip
