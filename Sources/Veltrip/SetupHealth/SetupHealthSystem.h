#pragma once

#include "VeltripCore/SetupHealth/AutomationPermissionStatus.h"
#include "VeltripPlatform/ProcessStarter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// What Setup Health asks of the session beyond the user's files: the window manager, the file
// manager on the session bus, the programs installed and the starting of programs. Tests put
// scripted answers in their place; the files (the menu entries, the autostart entry, the user's
// folders) are read for real in a temporary home.
struct SetupHealthSystem {
    // The running app, which the login item and Quit & Reopen start.
    std::string appProgram;
    // The menu program beside it, which the file-manager entries run.
    std::string extensionProgram;
    // Whether the window manager lets the app follow other windows (the Accessibility point).
    std::function<bool()> followsWindows;
    // Permission to drive the file manager; `askUserIfNeeded` may show a consent question where the
    // system has one.
    std::function<AutomationPermissionStatus(bool askUserIfNeeded)> finderAutomation;
    // The absolute path of an installed program by its name, found on PATH.
    std::function<std::optional<std::string>(const std::string& name)> findProgram;
    // Starts a program detached from the app, as ProcessStarter does.
    std::function<ProcessStarter::Result(const std::string& program,
                                         const std::vector<std::string>& arguments)>
        start;

    // This session's own: the binary behind /proc/self/exe and the menu program in its folder.
    static SetupHealthSystem real();
};

} // namespace veltrip
