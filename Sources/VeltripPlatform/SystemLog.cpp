/*
 * Sends messages to syslog as notices or errors. Both levels meet in record(), which escapes the
 * text once, so syslog and the optional echo receive the same line.
 */
#include "VeltripPlatform/SystemLog.h"

#include "VeltripPlatform/LogLine.h"

#include <cstdio>
#include <syslog.h>

namespace veltrip {

// openlog and closelog act on state shared by the whole process, so a second live instance would
// replace the identifier of the first.
SystemLog::SystemLog(std::string identifier, Echo echo)
    : identifier_(std::move(identifier)), echo_(std::move(echo)) {
    ::openlog(identifier_.c_str(), LOG_PID, LOG_USER);
}

SystemLog::~SystemLog() {
    ::closelog();
}

void SystemLog::write(const std::string& message) {
    record(Level::standard, message);
}

void SystemLog::error(const std::string& message) {
    record(Level::error, message);
}

void SystemLog::record(Level level, const std::string& message) {
    const std::string line = LogLine::escapingControlCharacters(message);
    // Through "%s" so that a path holding a percent sign is logged, not interpreted.
    ::syslog(level == Level::error ? LOG_ERR : LOG_NOTICE, "%s", line.c_str());
    if (echo_)
        echo_(level, line);
}

SystemLog::Echo SystemLog::standardErrorEcho() {
    return [](Level, const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
    };
}

} // namespace veltrip
