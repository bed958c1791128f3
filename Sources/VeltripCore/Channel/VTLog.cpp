/*
 * Formats log lines and appends them to the log file, one caller at a time. write() is line()
 * followed by appendLines().
 */
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Foundation/Date.h"

#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/LogLine.h"
#include "VeltripPlatform/RotatingLogFile.h"

#include <cerrno>
#include <mutex>

namespace veltrip::VTLog {

std::string logFilePath() {
    return SharedPaths::appSupportDir() + "/veltrip.log";
}

std::string line(const std::string& message) {
    // Escaping comes before the "\n" is added, so a line break inside a message cannot start a
    // second log line.
    return "[" + Date::now().description() + "] " + LogLine::escapingControlCharacters(message) + "\n";
}

void write(const std::string& message) {
    appendLines(line(message));
}

void appendLines(std::string_view lines) {
    if (lines.empty())
        return;
    static std::mutex lock;
    // The support folder is made by the first write, and again only when it has gone away since.
    static bool folderMade = false;
    std::lock_guard guard(lock);
    const std::string path = logFilePath();
    if (folderMade && RotatingLogFile::append(path, lines, sizeLimit) != ENOENT)
        return;
    // When this fails, folderMade stays false and the next call tries to make the folder again.
    folderMade = FileWrite::makeFolders(SharedPaths::appSupportDir(), 0700).ok;
    RotatingLogFile::append(path, lines, sizeLimit);
}

} // namespace veltrip::VTLog
