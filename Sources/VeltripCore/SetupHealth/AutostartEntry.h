#pragma once

#include "VeltripCore/SetupHealth/EntryProgram.h"
#include "VeltripCore/SetupHealth/EntryRefresh.h"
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
// Writes the entry again for `program` when it is switched on and starts a program that is gone or,
// as `otherCopies` says, another copy of Veltrip. One switched off, or starting a program of the
// user's own, stays as it is.
EntryRefresh refresh(const std::string& program, EntryProgram::OtherCopies otherCopies);

} // namespace veltrip::AutostartEntry
