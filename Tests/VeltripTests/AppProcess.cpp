#include "AppProcess.h"

#include "ProgramPaths.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/FileWrite.h"

#include <csignal>
#include <fstream>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrip::testing {

AppProcess::AppProcess(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{VELTRIP_APP_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        std::vector<char*> raw;
        for (auto& argument : argv)
            raw.push_back(argument.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
}

AppProcess::~AppProcess() {
    stop();
}

bool AppProcess::stop() {
    if (pid_ <= 0)
        return false;
    const bool wasRunning = ::waitpid(pid_, nullptr, WNOHANG) == 0;
    if (wasRunning) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    return wasRunning;
}

std::vector<std::string> logMessages() {
    std::vector<std::string> messages;
    std::ifstream log(VTLog::logFilePath());
    std::string line;
    while (std::getline(log, line)) {
        const auto end = line.find("] ");
        messages.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return messages;
}

int countInLog(const std::string& text) {
    int count = 0;
    for (const auto& message : logMessages())
        count += message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

bool waitForLog(const std::string& text, int count, std::chrono::milliseconds timeout) {
    const std::string folder = SharedPaths::appSupportDir();
    if (!FileWrite::makeFolders(folder, 0700).ok)
        return false;
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch, folder.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool found = false;
    for (;;) {
        // Checked after the watch is in place, so a line written in between still wakes us.
        found = countInLog(text) >= count;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (found || left.count() <= 0)
            break;
        pollfd changes{watch, POLLIN, 0};
        if (::poll(&changes, 1, int(left.count())) > 0) {
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
    ::close(watch);
    return found;
}

} // namespace veltrip::testing
