#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The app's plain-text log: "veltrip.log" in the support folder, one line per event. Some events
// repeat every second or two for as long as the app runs, so the file is kept to a size: a full log
// becomes "veltrip.log.1" and a new one starts.
namespace veltrip::VTLog {

constexpr std::uint64_t sizeLimit = 10 * 1024 * 1024;

std::string logFilePath();
// Appends "[<UTC date>] <message>\n". Never fails visibly; safe from any thread.
void write(const std::string& message);
// The line write() would append for `message` now.
std::string line(const std::string& message);
// Appends lines made by line() with one open and one write. Never fails visibly; safe from any thread.
void appendLines(std::string_view lines);

} // namespace veltrip::VTLog
