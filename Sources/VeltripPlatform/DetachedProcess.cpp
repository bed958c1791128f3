/*
 * Launches a program through a double fork: a brief child starts a session, forks the grandchild
 * that becomes the program, and exits, so the program is no child of this process. A close-on-exec
 * pipe brings back the errno of a failed second fork or exec, and the caller waits until that pipe
 * closes. The argument and environment arrays are built before forking, while allocating memory is
 * still allowed.
 */
#include "VeltripPlatform/DetachedProcess.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrip::DetachedProcess {

namespace {

// Only async-signal-safe calls between fork and exec: the caller may have other threads.
[[noreturn]] void runGrandchild(const char* program, char* const* argv, char* const* envp, int reportFd) {
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // If a standard stream was closed, open may itself have returned 0, 1 or 2, and closing
        // that would undo the redirection.
        if (null > 2)
            ::close(null);
    }
    ::execve(program, argv, envp);
    int error = errno;
    ssize_t ignored = ::write(reportFd, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

} // namespace

std::optional<std::string> start(const std::string& program, const std::vector<std::string>& arguments,
                                 bool mayTakeFocus) {
    // argv points into these strings, so the vector is filled before the first pointer is taken;
    // growing it afterwards could move them.
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // Without a startup-notification or activation token the desktop gives the new program no focus.
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable(*entry);
        bool focusToken =
            variable.starts_with("DESKTOP_STARTUP_ID=") || variable.starts_with("XDG_ACTIVATION_TOKEN=");
        if (mayTakeFocus || !focusToken)
            envp.push_back(*entry);
    }
    envp.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it empty.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return std::string(std::strerror(errno));

    pid_t child = ::fork();
    if (child < 0) {
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::string(std::strerror(error));
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild < 0) {
            int error = errno;
            ssize_t ignored = ::write(report[1], &error, sizeof error);
            (void)ignored;
            ::_exit(1);
        }
        if (grandchild > 0)
            ::_exit(0);
        runGrandchild(argv[0], argv.data(), envp.data(), report[1]);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    // With our write end closed, the read returns zero once exec closes the grandchild's; were
    // ours still open, it would block for good.
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == ssize_t(sizeof error))
        return std::string(std::strerror(error));
    return std::nullopt;
}

std::string ownExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    // readlink adds no terminator, so the returned length bounds the text.
    return std::string(buffer, std::size_t(length));
}

} // namespace veltrip::DetachedProcess
