#pragma once

#include "VeltripCore/Images/ImageToolsPlan.h"

#include <string>

namespace veltrip::ImageSourceReader {

// What the planner needs to know of one offered path: whether something that is not a folder stands
// there (links followed), and its type from the shared MIME database, by content first and name
// second. Main thread or any other.
ImageTools::Source read(const std::string& path);

} // namespace veltrip::ImageSourceReader
