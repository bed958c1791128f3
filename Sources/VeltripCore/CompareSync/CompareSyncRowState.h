#pragma once

#include <string_view>

namespace veltrip::CompareSync {

// How the target side stands against the source side for one relative path.
enum class RowState { newItem, changed, same, missing, typeMismatch };

// "new", "changed", "same", "missing", "typeMismatch"
std::string_view toString(RowState state);
// "New", "Changed", "Same", "Missing", "Type mismatch"
std::string_view displayText(RowState state);

} // namespace veltrip::CompareSync
