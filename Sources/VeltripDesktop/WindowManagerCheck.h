#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Whether the desktop lets the app follow other programs' windows: on X11 a window manager that
// keeps the EWMH window stack and active window, which the Shelf reads to follow the file manager.
namespace veltrip::WindowManagerCheck {

// What the display says of its window manager.
struct Report {
    // The X display answered in time.
    bool displayAnswered = false;
    // A live EWMH window manager announces itself (its _NET_SUPPORTING_WM_CHECK window names
    // itself); its _NET_WM_NAME, empty when it gives none.
    std::optional<std::string> windowManager;
    // What the Shelf needs that it does not list in _NET_SUPPORTED, in the order needed.
    std::vector<std::string> missing;

    bool followsWindows() const { return displayAnswered && windowManager && missing.empty(); }
};

// Gives up on a display that does not answer within `timeout`. An empty name means $DISPLAY.
Report describe(const std::string& displayName = {},
                std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

// A live EWMH window manager that lists _NET_CLIENT_LIST_STACKING and _NET_ACTIVE_WINDOW in
// _NET_SUPPORTED. False without an X display, and when the display does not answer within `timeout`.
bool followsWindows(const std::string& displayName = {},
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

} // namespace veltrip::WindowManagerCheck
