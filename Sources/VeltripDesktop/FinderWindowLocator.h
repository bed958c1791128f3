#pragma once

#include "VeltripCore/Destinations/CurrentFinderFolder.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// Finds the folder open in the file manager's front window. A file manager that implements the
// freedesktop FileManager1 interface with its "OpenWindowsWithLocations" property (GNOME Files
// does) names the locations of each of its windows by the window's object path; the window stack
// of the X display says which of those windows is in front. Main thread only.
class FinderWindowLocator {
public:
    // Window object path → the locations (URIs) open in it, the active one first.
    using OpenWindows = std::map<std::string, std::vector<std::string>>;
    // Answers none when no file manager offers its windows' locations.
    using OpenWindowsReader = std::function<void(std::function<void(std::optional<OpenWindows>)>)>;
    // The object paths of the application windows, front first; none without a window stack.
    using WindowStackReader = std::function<std::optional<std::vector<std::string>>()>;

    // The session bus and the X display.
    FinderWindowLocator();
    FinderWindowLocator(OpenWindowsReader readOpenWindows, WindowStackReader readWindowStack);

    // Calls `completion` exactly once, on the main thread, with the front window's folder or
    // noFolder. Nothing here can be refused, so accessRefused never comes back.
    void readCurrentFolder(std::function<void(CurrentFinderFolder)> completion);

    // The choice itself: the frontmost file-manager window's active location when it is a local
    // folder. Without a window stack only a lone file-manager window is unambiguous.
    static CurrentFinderFolder choose(const OpenWindows& openWindows,
                                      const std::optional<std::vector<std::string>>& windowStack,
                                      const std::function<bool(const std::string&)>& isDirectory);

private:
    OpenWindowsReader readOpenWindows_;
    WindowStackReader readWindowStack_;
};

} // namespace veltrip
