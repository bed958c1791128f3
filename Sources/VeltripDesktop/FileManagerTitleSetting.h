#pragma once

#include "VeltripDesktop/FileManagerKind.h"

#include <QDBusConnection>

#include <optional>
#include <string>

// The file manager's own preference that puts a window's full path in its title, which is how the
// app learns the folder of a Nemo or Thunar window: Nemo's "show-full-path-titles" (GSettings
// org.nemo.preferences), Thunar's "/misc-full-path-in-window-title" (Xfconf channel "thunar").
// GNOME Files tells its folders over D-Bus and needs none. Blocking: call off the main thread.
namespace veltrip::FileManagerTitleSetting {

// The kind has such a preference.
bool exists(FileManagerKind kind);
// Whether it is on; none for a kind without one, and when it cannot be read.
std::optional<bool> isOn(FileManagerKind kind, QDBusConnection bus = QDBusConnection::sessionBus());
// Turns it on; the reason when that failed. Windows already open show the path once they show
// another folder.
std::optional<std::string> turnOn(FileManagerKind kind, QDBusConnection bus = QDBusConnection::sessionBus());
// How the preference is named where the user would change it.
std::string name(FileManagerKind kind);

} // namespace veltrip::FileManagerTitleSetting
