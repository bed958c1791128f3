#pragma once

#include <string>
#include <vector>

namespace veltrip::LogFormat {

// A list for a log line: ["a", "b"], each item double-quoted (quotes and backslashes inside escaped,
// control characters as backslash escapes: \n, \t, \r, \0, else \u{1b}),
// separated by a comma and a blank; [] when empty.
std::string list(const std::vector<std::string>& items);

} // namespace veltrip::LogFormat
