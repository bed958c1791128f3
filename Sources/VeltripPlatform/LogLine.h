#pragma once

#include <string>
#include <string_view>

// Logs keep one line per event: a name holding a line break or another control character must not
// start a line of its own or move the terminal's cursor.
namespace veltrip::LogLine {

// The message with its control characters (below U+0020, and U+007F) written as backslash escapes:
// \n, \t, \r, \0, else \u{1b}. Everything else, backslashes and non-ASCII text included, stays.
std::string escapingControlCharacters(std::string_view message);

} // namespace veltrip::LogLine
