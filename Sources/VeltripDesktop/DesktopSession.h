#pragma once

#include <string>

// The kind of desktop session the app runs in, told by the environment the session gives its
// programs.
namespace veltrip::DesktopSession {

// A Wayland session whose programs draw through Wayland: X11 sees none of their windows, and keys
// grabbed on X11 reach the app only while one of the session's few X11 windows has the focus. GTK
// programs told to use X11 (GDK_BACKEND=x11) are X11 clients, and so is the session then.
bool isWayland();

// Whether there is a display to show windows on: an X11 display, a Wayland one, or a platform the
// user chose for Qt (QT_QPA_PLATFORM). Without one Qt would abort as it starts.
bool hasDisplay();

// Starts Qt on X11 (xcb) where a Wayland session also offers an X display, unless the user chose a
// platform: the Shelf docks, the window list and the menu at the pointer need X11, where Wayland
// lets a program neither place its windows nor see others'. Without an X display Qt picks its own
// (Wayland natively). Call before the application object exists; answers the platform chosen,
// empty when left to Qt.
std::string chooseQtPlatform();

} // namespace veltrip::DesktopSession
