#pragma once

#include "VeltripCore/SetupHealth/LaunchAtLoginStatus.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The app as a login item: the XDG autostart entry "com.olvane.veltrip.desktop", which the desktop
// session starts at sign-in.
namespace veltrip::AutostartEntry {

// $XDG_CONFIG_HOME/autostart
std::string folder();
// folder() + "/com.olvane.veltrip.desktop"
std::string path();

// The entry's text that starts `program`.
std::string contents(const std::string& program);
// What an entry's text says: switched off (Hidden, or the GNOME switch off) is notRegistered; a
// program that `isExecutable` rejects is notFound; no readable Exec line is unknown.
LaunchAtLoginStatus statusOf(std::string_view text,
                             const std::function<bool(const std::string&)>& isExecutable);

// The entry on disk: absent is notRegistered, unreadable unknown.
LaunchAtLoginStatus status();
// Writes the entry for `program` atomically; the reason (strerror text) when it failed.
std::optional<std::string> enable(const std::string& program);
// Removes the entry; nothing to remove is success.
std::optional<std::string> disable();

} // namespace veltrip::AutostartEntry
