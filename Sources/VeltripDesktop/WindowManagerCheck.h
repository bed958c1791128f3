#pragma once

#include <chrono>
#include <string>

// Whether the desktop lets the app follow other programs' windows: on X11 a window manager that
// keeps the EWMH window stack and active window, which the Shelf reads to follow the file manager.
namespace veltrip::WindowManagerCheck {

// A live EWMH window manager (its _NET_SUPPORTING_WM_CHECK window names itself) that lists
// _NET_CLIENT_LIST_STACKING and _NET_ACTIVE_WINDOW in _NET_SUPPORTED. False without an X display,
// and when the display does not answer within `timeout`. An empty name means $DISPLAY.
bool followsWindows(const std::string& displayName = {},
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

} // namespace veltrip::WindowManagerCheck
