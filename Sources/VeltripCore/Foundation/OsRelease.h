#pragma once

#include <optional>
#include <string>
#include <string_view>

// The running system's identification, from the os-release file every current distribution keeps.
namespace veltrip::OsRelease {

// A key's value: shell-style assignments, one a line, the value optionally in single or double
// quotes (backslash escapes inside double quotes). None when the key is not set.
std::optional<std::string> value(std::string_view text, std::string_view key);
// /etc/os-release, else /usr/lib/os-release; empty when neither can be read.
std::string systemText();

} // namespace veltrip::OsRelease
