#pragma once

#include <string_view>

namespace veltrip::SmartSelect {

// What the matcher made of one item.
enum class RowState { matched, filtered, missing, invalidRegex };

// "Matched", "Filtered", "Missing", "Invalid regex"
std::string_view displayText(RowState state);

} // namespace veltrip::SmartSelect
