#include "VeltripCore/Channel/VTLog.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Foundation/Date.h"

#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/LogLine.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace veltrip::VTLog {

std::string logFilePath() {
    return SharedPaths::appSupportDir() + "/veltrip.log";
}

std::string line(const std::string& message) {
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
    // One append-mode open that also creates the file: a concurrent first write can never replace
    // lines another writer already appended.
    const auto open = [&] { return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600); };
    int fd = -1;
    if (folderMade)
        fd = open();
    if (!folderMade || (fd < 0 && errno == ENOENT)) {
        folderMade = FileWrite::makeFolders(SharedPaths::appSupportDir(), 0700).ok;
        fd = open();
    }
    if (fd < 0)
        return;
    while (!lines.empty()) {
        const ssize_t written = ::write(fd, lines.data(), lines.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        lines.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(fd);
}

} // namespace veltrip::VTLog
