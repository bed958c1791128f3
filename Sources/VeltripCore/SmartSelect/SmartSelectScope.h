#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip::SmartSelect {

// Where the items came from: the file manager's selection, or the children of one folder.
// The window carries it; the matcher does not use it.
enum class Scope { selection, folder };

inline constexpr std::array<Scope, 2> allScopes{Scope::selection, Scope::folder};

} // namespace veltrip::SmartSelect

namespace veltrip {

// "selection", "folder"
std::string_view toString(SmartSelect::Scope value);
template <> std::optional<SmartSelect::Scope> fromString<SmartSelect::Scope>(std::string_view text);

} // namespace veltrip
