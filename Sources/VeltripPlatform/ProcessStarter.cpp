/*
 * Starts a program through two forks and learns the outcome over a pipe. The app forks a child,
 * which opens a new session, forks a grandchild, reports its pid and exits; the grandchild changes
 * folder, redirects its standard streams and executes the program. The app reaps the child and
 * then reads messages until end-of-file, which comes once both processes have closed their write
 * ends by exiting or by a successful exec. The argument and environment arrays have to be ready
 * before the first fork.
 */
#include "VeltripPlatform/ProcessStarter.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrip::ProcessStarter {

namespace {

// What the detached children tell the app through the pipe. The write end is close-on-exec, so a
// successful exec ends the conversation with end-of-file.
struct Message {
    enum Kind : int { pid, forkFailed, chdirFailed, execFailed } kind;
    int value;
};

// A message is far smaller than PIPE_BUF, so each write is atomic and those of the child and the
// grandchild cannot mix.
void send(int fd, Message::Kind kind, int value) {
    const Message message{kind, value};
    // Nothing more can be done from a forked child when the app stopped listening.
    [[maybe_unused]] const auto written = ::write(fd, &message, sizeof message);
}

// Only async-signal-safe calls between fork and exec: the app has other threads.
[[noreturn]] void runGrandchild(int fd, const char* program, char* const* argv, char* const* envp,
                                const char* folder) {
    // The signal mask and an ignored SIGPIPE survive exec, so without these resets the program
    // would inherit them from the app.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (::chdir(folder) != 0) {
        send(fd, Message::chdirFailed, errno);
        _exit(127);
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // When the app itself runs with a standard stream closed, open may return 0, 1 or 2, and
        // closing that would undo the redirection.
        if (null > 2)
            ::close(null);
    }
    ::execve(program, argv, envp);
    // Reached only when execve fails, since a successful one does not return.
    send(fd, Message::execFailed, errno);
    _exit(127);
}

std::string describe(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

} // namespace

Result start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& workingDirectory, Presence presence) {
    std::vector<std::string> argvStrings;
    argvStrings.reserve(arguments.size() + 1);
    argvStrings.push_back(program);
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    // These pointers lead into argvStrings, so its strings must stay unchanged until the exec.
    std::vector<char*> argv;
    for (auto& argument : argvStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Made before fork: the children may only make async-signal-safe calls.
    const bool background = presence == Presence::background;
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const bool focusToken =
            variable.starts_with("DESKTOP_STARTUP_ID=") || variable.starts_with("XDG_ACTIVATION_TOKEN=");
        if (!(background && focusToken))
            envp.push_back(*entry);
    }
    envp.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {-1, describe("cannot start", errno)};

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return {-1, describe("cannot start", error)};
    }
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        // The session leader exits after this fork, so the program runs without being a leader and
        // cannot acquire a controlling terminal by opening one. It is also no longer the app's
        // child to reap.
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            send(fds[1], Message::forkFailed, errno);
            _exit(1);
        }
        if (grandchild == 0)
            runGrandchild(fds[1], program.c_str(), argv.data(), envp.data(), workingDirectory.c_str());
        send(fds[1], Message::pid, grandchild);
        _exit(0);
    }

    ::close(fds[1]);
    // The wait is short, because the child exits right after the second fork. Retrying on EINTR
    // makes sure it is reaped.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Result result;
    Message message{};
    ssize_t got;
    // The pid and a failure may arrive in either order, so reading goes on to end-of-file. For a
    // program that does not exist, both the pid and execFailed with ENOENT arrive.
    while ((got = ::read(fds[0], &message, sizeof message)) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (got != sizeof message)
            break;
        switch (message.kind) {
        case Message::pid:
            result.pid = message.value;
            break;
        case Message::forkFailed:
            result.error = describe("cannot start", message.value);
            break;
        case Message::chdirFailed:
            result.error = describe(("cannot change into " + workingDirectory).c_str(), message.value);
            break;
        case Message::execFailed:
            result.error = describe(("cannot run " + program).c_str(), message.value);
            break;
        }
    }
    ::close(fds[0]);
    if (result.error.empty() && result.pid < 0)
        result.error = "cannot start " + program;
    // A pid may have been reported for a grandchild that then failed to change folder or execute,
    // so it is dropped here.
    if (!result.error.empty())
        result.pid = -1;
    return result;
}

bool isExecutableFile(const std::string& path) {
    // A folder can pass the X_OK test as well, which is why the regular-file test is needed.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> findOnPath(const std::string& name) {
    const char* searchPath = std::getenv("PATH");
    std::string_view folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = folders.find(':');
        const auto folder = folders.substr(0, colon);
        // Only absolute folders: a relative one would resolve against whatever folder the app is in.
        if (folder.starts_with('/')) {
            const std::string candidate = std::string(folder) + "/" + name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

} // namespace veltrip::ProcessStarter
