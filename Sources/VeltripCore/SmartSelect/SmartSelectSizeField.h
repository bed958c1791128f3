#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip::SmartSelect {

// The size condition: none, or at least / at most a number of bytes.
enum class SizeField { any, atLeast, atMost };

inline constexpr std::array<SizeField, 3> allSizeFields{SizeField::any, SizeField::atLeast,
                                                        SizeField::atMost};

} // namespace veltrip::SmartSelect

namespace veltrip {

// "any", "atLeast", "atMost"
std::string_view toString(SmartSelect::SizeField value);
template <> std::optional<SmartSelect::SizeField> fromString<SmartSelect::SizeField>(std::string_view text);

} // namespace veltrip
