#pragma once

#include <string>
#include <vector>

namespace veltrip::Shelf {

// Trims white space and line breaks around each path, drops empty entries and repeats, keeps the
// first-seen order.
std::vector<std::string> normalize(const std::vector<std::string>& paths);

} // namespace veltrip::Shelf
