#pragma once

#include <string>

namespace veltrip {

// The path of `name` inside `folder`, with no doubled slash when the folder is "/".
std::string childPath(const std::string& folder, const std::string& name);

} // namespace veltrip
