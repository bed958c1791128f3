#pragma once

#include "VeltripCore/Archives/ZipListResult.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The system's zip and unzip programs: how our paths reach them and what their listings say.
namespace veltrip::ZipTool {

using LogLine = std::function<void(const std::string& line)>;

inline constexpr const char* zipProgram = "/usr/bin/zip";
inline constexpr const char* unzipProgram = "/usr/bin/unzip";

// unzip reads the last component of its archive argument as a pattern whenever it holds "*", "?" or
// "[" ("y?.zip" would also open "yz.zip"); inside such a pattern a backslash escapes. This gives
// the pattern that matches exactly the one file. A relative path that begins with "-" is led by
// "./" so that it is never read as an option.
std::string archiveArgument(std::string_view path);
// A relative name zip cannot take for an option: "-n" → "./-n"; any other name unchanged.
std::string pathArgument(std::string_view name);

// "unzip -Z1": the entries as it lists them, with what the archive's directory says of each
// (`Archives::zipEntries`). A listing unzip only warned about (exit 1, as for data in front of the
// archive) is taken for what it lists. Failures are logged with unzip's own message and answered
// with the window's.
Archives::ZipListResult listEntries(const std::string& archivePath, const LogLine& log);
// The compression methods this system's unzip can undo, from what "unzip -v" says of how it was
// built; asked once.
const std::set<std::uint16_t>& unzipMethods();
// The methods an Info-ZIP unzip 6 undoes, by the build options its "-v" text names.
std::set<std::uint16_t> methodsOfBuild(std::string_view versionText);
// What an Info-ZIP tool said on its error stream, on one line: the "[archive]" line it starts with
// left out, the rest joined by single blanks.
std::string toolMessage(std::string_view standardError);
// Why zip failed, in words: a full disk or quota says so; anything else is "zip exited {status}".
// `output`: what zip printed, on either stream (it reports errors on its standard output).
std::string zipFailure(int exitStatus, std::string_view output);

} // namespace veltrip::ZipTool
