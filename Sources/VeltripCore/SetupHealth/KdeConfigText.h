#pragma once

#include <optional>
#include <string>
#include <string_view>

// KDE's settings files ("dolphinrc"): "[Group]" lines, then "Key=Value" lines, "#" comments. A
// group may appear more than once; its entries add up and a later value wins. Entries before the
// first group line belong to no group.
namespace veltrip::KdeConfigText {

// The value of `key` in `group`, blanks around it taken off; none when it is not there.
std::optional<std::string> value(std::string_view text, std::string_view group, std::string_view key);
// The value read as KDE reads a yes-or-no setting; none when absent or neither.
std::optional<bool> boolValue(std::string_view text, std::string_view group, std::string_view key);
// The text with `key` in `group` set to `newValue`, every other line kept as it was: each entry of
// the key in the group is rewritten, else the entry is added at the end of the group's first
// block, else the group is added at the end.
std::string withValue(std::string_view text, std::string_view group, std::string_view key,
                      std::string_view newValue);

} // namespace veltrip::KdeConfigText
