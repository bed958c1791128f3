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

void write(const std::string& message) {
    static std::mutex lock;
    // The support folder is made by the first write, and again only when it has gone away since.
    static bool folderMade = false;
    std::lock_guard guard(lock);
    const std::string line =
        "[" + Date::now().description() + "] " + LogLine::escapingControlCharacters(message) + "\n";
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
    [[maybe_unused]] auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

} // namespace veltrip::VTLog
