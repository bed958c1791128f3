#pragma once

#include "VeltripCore/FileOps/FileInfo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The path toolkit of the core and the reference texts the menu copies. Pure text: nothing here
// looks at the disk.
namespace veltrip::ReferenceFormat {

// "/a/b//" → "/a/b"; "/" and "//" → "/".
std::string stripTrailingSlashes(std::string_view path);
// "/a/f.txt" → "/a"; "/f" → "/"; "/" → "/"; a text without "/" is its own parent.
std::string parent(std::string_view path);
// "/a/Folder/" → "Folder"; "/" → "/"; a text without "/" is its own name.
std::string name(std::string_view path);
// "1023 bytes", "1.5 KB", "1024 KB" (the unit is chosen before rounding), up to "PB".
std::string humanBytes(std::int64_t count);

// List texts: one item per line, no line feed after the last; an empty list gives "".
std::string paths(const std::vector<std::string>& paths);
std::string names(const std::vector<std::string>& paths);
std::string parents(const std::vector<std::string>& paths);
std::string markdown(const std::vector<std::string>& paths);
// Single-quoted for a POSIX shell, joined by blanks on one line.
std::string shellQuoted(const std::vector<std::string>& paths);
std::string shellQuoted(std::string_view path);
// One block per item, separated by an empty line.
std::string info(const std::vector<FileInfo>& infos);

} // namespace veltrip::ReferenceFormat
