#pragma once

#include <string>

namespace veltrip::testing {

// Empty when a file in the folder can carry user extended attributes; otherwise why not, naming
// the folder's file system, so a test on such a file system fails for the right reason.
std::string userAttributeProblem(const std::string& folder);

} // namespace veltrip::testing
