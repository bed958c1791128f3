/*
 * Runs the app as a child process and reads back its log, so a test can drive the real binary and
 * judge it by its messages. AppProcess holds the child's pid until stop, end or the destructor has
 * waited for it; -1 then marks that nothing is left to signal. The log functions keep no state:
 * each call reads the file again, and waitForLog repeats such a count as its wait condition.
 */
#include "AppProcess.h"

#include "ProgramPaths.h"
#include "Waiting.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/FileWrite.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrip::testing {

AppProcess::AppProcess(const std::vector<std::string>& arguments, const std::string& program) {
    std::vector<std::string> argv{program.empty() ? std::string(VELTRIP_APP_BINARY) : program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        // execv wants a null-terminated array of mutable pointers; these point into the strings of
        // argv, which must stay unchanged until the call.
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
    // WNOHANG gives 0 while the child still runs. If it has already exited, this call collects it,
    // so no signal follows.
    const bool wasRunning = ::waitpid(pid_, nullptr, WNOHANG) == 0;
    if (wasRunning) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // Makes a later call, such as the destructor's, return false without signalling anything.
    pid_ = -1;
    return wasRunning;
}

int AppProcess::end(int signal) {
    int status = -1;
    if (pid_ <= 0)
        return status;
    ::kill(pid_, signal);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

std::vector<std::string> logMessages() {
    std::vector<std::string> messages;
    std::ifstream log(VTLog::logFilePath());
    std::string line;
    while (std::getline(log, line)) {
        // "[date] text" becomes "text"; a line without "] " is kept whole.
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

bool logged(const std::string& message) {
    const auto messages = logMessages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

std::string lastLogLines(std::size_t count) {
    const auto messages = logMessages();
    std::string lines;
    // The sizes are unsigned, so the comparison comes before the subtraction: 20 messages with a
    // count of 12 start at 8, while 5 messages start at 0.
    for (std::size_t i = messages.size() > count ? messages.size() - count : 0; i < messages.size(); ++i)
        lines += messages[i] + "\n";
    return lines;
}

bool waitForLog(const std::string& text, int count, std::chrono::milliseconds timeout) {
    const std::string folder = SharedPaths::appSupportDir();
    // The folder has to exist before it can be watched, even if the app has not logged yet.
    if (!FileWrite::makeFolders(folder, 0700).ok)
        return false;
    return Waiting::untilInFolder(
        folder, [&] { return countInLog(text) >= count; }, timeout);
}

} // namespace veltrip::testing
