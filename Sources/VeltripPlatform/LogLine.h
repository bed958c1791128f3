#pragma once

#include <string>
#include <string_view>

// Logs keep one line per event: a name holding a line break or another control character must not
// start a line of its own or move the terminal's cursor, and a name that is not UTF-8 (a file name
// is any bytes) must neither garble the log for a reader nor lose the bytes that identify the file.
namespace veltrip::LogLine {

// The message as one line of UTF-8 text. Control characters (below U+0020, U+007F and U+0080 to
// U+009F) are written \n, \t, \r, \0, else \u{1b}; each byte that is not part of well-formed UTF-8 is
// written on its own as \x{ff}, so the name's exact bytes can be read back. Everything else,
// backslashes and non-ASCII text included, stays: a message may hold text escaped this way already
// (a list printed for the log), and escaping it again changes nothing.
std::string escapingControlCharacters(std::string_view message);

} // namespace veltrip::LogLine
