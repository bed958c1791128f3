#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <optional>
#include <string_view>

namespace veltrip {

// What to do with an item whose name is taken at the destination.
enum class ConflictResolution { keepBoth, replace, skip };

std::string_view toString(ConflictResolution resolution);
template <> std::optional<ConflictResolution> fromString<ConflictResolution>(std::string_view text);

} // namespace veltrip
