#include "VeltripPlatform/ChildProcess.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrip::ChildProcess {

namespace {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// The spawn attributes and file actions, released on every way out.
struct SpawnSetup {
    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};

    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

Result notStarted(const std::string& program, int error) {
    Result result;
    result.startError = "cannot run " + program + ": " + std::strerror(error);
    return result;
}

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Reads what is there; false once the stream has ended.
bool drain(int fd, std::string& into) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            into.append(buffer.data(), static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// What the process has passed to its write calls so far; none when the system does not say.
std::optional<std::uint64_t> bytesWritten(pid_t pid) {
    FileDescriptor file(::open(("/proc/" + std::to_string(pid) + "/io").c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    std::array<char, 512> buffer{};
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size() - 1);
    if (got <= 0)
        return std::nullopt;
    const std::string_view text(buffer.data(), static_cast<std::size_t>(got));
    constexpr std::string_view key = "wchar: ";
    const auto at = text.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    const char* first = text.data() + at + key.size();
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end == first)
        return std::nullopt;
    return value;
}

} // namespace

Result run(const std::string& program, const std::vector<std::string>& arguments, const Options& options) {
    Result result;
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argvStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    // The app's threads block signals and ignore SIGPIPE; the tool starts with the defaults.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);

    FileDescriptor outRead, errRead, outWrite, errWrite;
    if (options.captureOutput) {
        std::array<int, 2> out{}, err{};
        if (::pipe2(out.data(), O_CLOEXEC) != 0)
            return notStarted(program, errno);
        outRead.reset(out[0]);
        outWrite.reset(out[1]);
        if (::pipe2(err.data(), O_CLOEXEC) != 0)
            return notStarted(program, errno);
        errRead.reset(err[0]);
        errWrite.reset(err[1]);
        posix_spawn_file_actions_adddup2(&setup.actions, outWrite.get(), 1);
        posix_spawn_file_actions_adddup2(&setup.actions, errWrite.get(), 2);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingDirectory.c_str());

    // posix_spawn reports a folder or program that cannot be entered or run as its own result.
    pid_t pid = -1;
    const int error =
        ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (error != 0)
        return notStarted(program, error);
    // Only the tool holds the write ends now, so the reads below end when its streams do.
    outWrite.reset();
    errWrite.reset();

    for (auto* fd : {&outRead, &errRead}) {
        if (fd->isOpen())
            ::fcntl(fd->get(), F_SETFL, ::fcntl(fd->get(), F_GETFL) | O_NONBLOCK);
    }
    // The tool's end wakes the poll at once; without a pidfd the poll interval finds it.
    FileDescriptor exitFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

    bool exited = false;
    int waitStatus = 0;
    const int timeout = static_cast<int>(options.pollInterval.count());
    while (!exited || outRead.isOpen() || errRead.isOpen()) {
        const bool ending = result.terminated || result.exceededWriteLimit;
        if (!ending && !exited && options.shouldCancel && options.shouldCancel()) {
            // The tool leads its own session and process group: end it and anything it started.
            ::kill(-pid, SIGTERM);
            result.terminated = true;
        } else if (!ending && !exited && options.writeLimit) {
            const auto written = bytesWritten(pid);
            if (written && *written > *options.writeLimit) {
                ::kill(-pid, SIGTERM);
                result.exceededWriteLimit = true;
            }
        }
        std::array<pollfd, 3> fds{};
        nfds_t count = 0;
        for (auto* fd : {&outRead, &errRead}) {
            if (fd->isOpen())
                fds[count++] = {fd->get(), POLLIN, 0};
        }
        if (!exited && exitFd.isOpen())
            fds[count++] = {exitFd.get(), POLLIN, 0};
        if (::poll(fds.data(), count, exited ? -1 : timeout) < 0 && errno != EINTR)
            break;
        if (outRead.isOpen() && !drain(outRead.get(), result.standardOutput))
            outRead.reset();
        if (errRead.isOpen() && !drain(errRead.get(), result.standardError))
            errRead.reset();
        if (!exited) {
            const pid_t done = ::waitpid(pid, &waitStatus, WNOHANG);
            exited = done == pid || (done < 0 && errno != EINTR);
        }
    }
    if (!exited) {
        while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
    }
    result.exitStatus = statusOf(waitStatus);
    return result;
}

} // namespace veltrip::ChildProcess
