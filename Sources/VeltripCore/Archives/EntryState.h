#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <optional>
#include <string_view>

namespace veltrip::Archives {

// Whether a top-level item of an archive meets an existing item of the same name.
enum class EntryState { new_, conflict };

// "New", "Conflict"
std::string_view displayText(EntryState state);

} // namespace veltrip::Archives

namespace veltrip {

// "new", "conflict"
std::string_view toString(Archives::EntryState state);
template <> std::optional<Archives::EntryState> fromString<Archives::EntryState>(std::string_view text);

} // namespace veltrip
