#pragma once

#include <string>
#include <string_view>
#include <vector>

// The Exec line of a desktop entry: an argument list written so the desktop's launcher reads back
// exactly these arguments, whatever characters a path holds.
namespace veltrip::DesktopEntryExec {

// The value to write after "Exec=": every argument in double quotes with `"`, `` ` ``, `$` and `\`
// escaped, "%" doubled, then escaped once more as a key-file string (backslashes doubled, line
// breaks and tabs as \n, \r, \t).
std::string quoted(const std::vector<std::string>& arguments);
// The arguments of an Exec value as a launcher reads them: the key-file escapes undone, quoted and
// bare words, "%%" as "%", field codes such as %f dropped.
std::vector<std::string> split(std::string_view value);

} // namespace veltrip::DesktopEntryExec
