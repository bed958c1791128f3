#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip::SmartSelect {

// The date condition: none, or the modification time at or after / at or before a bound.
enum class DateField { any, modifiedAfter, modifiedBefore };

inline constexpr std::array<DateField, 3> allDateFields{DateField::any, DateField::modifiedAfter,
                                                        DateField::modifiedBefore};

} // namespace veltrip::SmartSelect

namespace veltrip {

// "any", "modifiedAfter", "modifiedBefore"
std::string_view toString(SmartSelect::DateField value);
template <> std::optional<SmartSelect::DateField> fromString<SmartSelect::DateField>(std::string_view text);

} // namespace veltrip
