#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <optional>
#include <string_view>

namespace veltrip {

// How one integration point stands; only `ready` needs nothing from the user.
enum class SetupHealthState { ready, needsAction, review, unavailable };

std::string_view toString(SetupHealthState state);
template <> std::optional<SetupHealthState> fromString<SetupHealthState>(std::string_view text);

} // namespace veltrip
