#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <optional>
#include <string_view>

namespace veltrip::Archives {

// Whether a top-level item of an archive meets an existing item of the same name, or is refused
// because it cannot be extracted safely.
enum class EntryState { new_, conflict, refused };

// "New", "Conflict", "Refused"
std::string_view displayText(EntryState state);

} // namespace veltrip::Archives

namespace veltrip {

// "new", "conflict", "refused"
std::string_view toString(Archives::EntryState state);
template <> std::optional<Archives::EntryState> fromString<Archives::EntryState>(std::string_view text);

} // namespace veltrip
