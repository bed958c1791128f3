#include "VeltripCore/Channel/VTLog.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Foundation/Date.h"

#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/LogLine.h"

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace veltrip::VTLog {

std::string logFilePath() {
    return SharedPaths::appSupportDir() + "/veltrip.log";
}

void write(const std::string& message) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    // The log has nowhere to report its own failures: a line that cannot be written is lost.
    std::ignore = FileWrite::makeFolders(SharedPaths::appSupportDir(), 0700);
    const std::string line =
        "[" + Date::now().description() + "] " + LogLine::escapingControlCharacters(message) + "\n";
    // One append-mode open that also creates the file: a concurrent first write can never replace
    // lines another writer already appended.
    int fd = ::open(logFilePath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

} // namespace veltrip::VTLog
