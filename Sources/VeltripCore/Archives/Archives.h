#pragma once

#include <string>
#include <vector>

// Planning of the zip tools. Pure: nothing here looks at the disk.
namespace veltrip::Archives {

// True when the selection is exactly one visible ".zip" archive (any letter case); hidden names
// such as ".zip" are never offered.
bool isExtractableZip(const std::vector<std::string>& paths);

} // namespace veltrip::Archives
