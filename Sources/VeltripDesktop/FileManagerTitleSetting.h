#pragma once

#include "VeltripCore/SetupHealth/FileManagerKind.h"

#include <QDBusConnection>

#include <optional>
#include <string>

// The file manager's own preference that puts a window's full path in its title, which is how the
// app learns the folder of a Nemo, Thunar or Dolphin window: Nemo's "show-full-path-titles"
// (GSettings org.nemo.preferences), Thunar's "/misc-full-path-in-window-title" (Xfconf channel
// "thunar"), Dolphin's "ShowFullPathInTitlebar" (group General of $XDG_CONFIG_HOME/dolphinrc).
// GNOME Files tells its folders over D-Bus and needs none. Blocking: call off the main thread.
namespace veltrip::FileManagerTitleSetting {

// The kind has such a preference.
bool exists(FileManagerKind kind);
// A running file manager of the kind ignores the preference turned on: only one started afterwards
// takes it (Dolphin reads its settings file once, at its start).
bool takesEffectAfterRestart(FileManagerKind kind);
// Whether it is on; none for a kind without one, and when it cannot be read.
std::optional<bool> isOn(FileManagerKind kind, QDBusConnection bus = QDBusConnection::sessionBus());
// Turns it on; the reason when that failed. Windows already open show the path once they show
// another folder.
std::optional<std::string> turnOn(FileManagerKind kind, QDBusConnection bus = QDBusConnection::sessionBus());
// How the preference is named where the user would change it.
std::string name(FileManagerKind kind);

} // namespace veltrip::FileManagerTitleSetting
