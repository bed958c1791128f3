#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrip::testing {

// The first word in `text` that belongs to the desktop the product was first written for and names
// nothing on this one: its file manager, its system and settings places, its modifier-key glyphs.
// None when the text speaks this desktop.
std::optional<std::string> otherDesktopWord(std::string_view text);

} // namespace veltrip::testing
