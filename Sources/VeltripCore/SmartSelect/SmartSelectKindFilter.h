/*
 * Declares the choice between files, folders and both, with its text conversions.
 */
#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip::SmartSelect {

// Which items may match.
enum class KindFilter { any, files, folders };

// Reading from text tries only the values listed here, so a new enumerator must be added to this
// array as well as to the switch in toString.
inline constexpr std::array<KindFilter, 3> allKindFilters{KindFilter::any, KindFilter::files,
                                                          KindFilter::folders};

} // namespace veltrip::SmartSelect

namespace veltrip {

// "any", "files", "folders"
std::string_view toString(SmartSelect::KindFilter value);
template <> std::optional<SmartSelect::KindFilter> fromString<SmartSelect::KindFilter>(std::string_view text);

} // namespace veltrip
