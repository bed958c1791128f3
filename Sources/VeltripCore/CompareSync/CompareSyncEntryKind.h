#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <optional>
#include <string_view>

namespace veltrip::CompareSync {

// What an item of a folder snapshot is.
enum class EntryKind { file, folder, other };

std::string_view toString(EntryKind kind);

} // namespace veltrip::CompareSync

namespace veltrip {
template <> std::optional<CompareSync::EntryKind> fromString<CompareSync::EntryKind>(std::string_view text);
} // namespace veltrip
