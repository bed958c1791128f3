#pragma once

#include <string_view>

namespace veltrip::CompareSync {

// What a sync does for one relative path. It never deletes.
enum class Action { copyNew, update, none };

// "copyNew", "update", "none"
std::string_view toString(Action action);
// "Copy", "Update", "-"
std::string_view displayText(Action action);

} // namespace veltrip::CompareSync
