#pragma once

#include <string>

// The app's plain-text log: "veltrip.log" in the support folder, one line per event.
namespace veltrip::VTLog {

std::string logFilePath();
// Appends "[<UTC date>] <message>\n". Never fails visibly; safe from any thread.
void write(const std::string& message);

} // namespace veltrip::VTLog
