#pragma once

#include <string>
#include <vector>

// The titles of a program's windows on an X display.
namespace veltrip::ProgramWindowTitles {

// The titles of the windows of `process`'s program (any process running the same program) that
// are not put away, topmost first, read on a connection of their own, so any thread may ask; a
// window whose title cannot be read counts with an empty one. None without a display.
std::vector<std::string> read(const std::string& displayName, int process);

} // namespace veltrip::ProgramWindowTitles
