#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip::Archives {

// What extraction does with a top-level item whose name already exists in the destination.
enum class ExtractPolicy { keepBoth, skip, overwrite };

// In the order the policy control shows them.
inline constexpr std::array<ExtractPolicy, 3> allExtractPolicies{ExtractPolicy::keepBoth, ExtractPolicy::skip,
                                                                 ExtractPolicy::overwrite};

// "Keep Both", "Skip", "Replace"
std::string_view displayText(ExtractPolicy policy);

} // namespace veltrip::Archives

namespace veltrip {

// "keepBoth", "skip", "overwrite"
std::string_view toString(Archives::ExtractPolicy policy);
template <> std::optional<Archives::ExtractPolicy> fromString<Archives::ExtractPolicy>(std::string_view text);

} // namespace veltrip
