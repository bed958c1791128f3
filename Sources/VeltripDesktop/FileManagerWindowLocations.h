#pragma once

#include <QDBusConnection>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The locations open in the file manager's windows, as a file manager that implements the
// freedesktop FileManager1 interface with its "OpenWindowsWithLocations" property (GNOME Files
// does) names them: by the window's object path, which the window also carries on the X display as
// _GTK_WINDOW_OBJECT_PATH. Safe on any thread.
namespace veltrip::FileManagerWindowLocations {

// Window object path → the locations (URIs) open in it, the active one first.
using OpenWindows = std::map<std::string, std::vector<std::string>>;

// Asks the owner of org.freedesktop.FileManager1 without starting one; none when nobody answers
// within `timeout` or the answer is not a list of window locations.
std::optional<OpenWindows> read(QDBusConnection bus, std::chrono::milliseconds timeout);
// The object paths of the windows on the display, front first; none without a window stack.
std::optional<std::vector<std::string>> readWindowStack(const std::string& displayName = {});

// The active location of the frontmost file-manager window. Without a window stack only a lone
// file-manager window is unambiguous.
std::optional<std::string> frontLocation(const OpenWindows& openWindows,
                                         const std::optional<std::vector<std::string>>& windowStack);

} // namespace veltrip::FileManagerWindowLocations
