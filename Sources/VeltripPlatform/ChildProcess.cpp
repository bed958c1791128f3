#include "VeltripPlatform/ChildProcess.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/prctl.h>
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

// What the child needs between fork and exec, made beforehand: there it may only make system calls.
struct ChildSetup {
    const char* program;
    char* const* argv;
    char* const* environment;
    const char* workingDirectory; // null: the caller's
    int outWrite;                 // -1: /dev/null
    int errWrite;
    pid_t parent;
    int reportFd; // gets errno when the program cannot be made to run
};

[[noreturn]] void failInChild(const ChildSetup& setup) {
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(setup.reportFd, &error, sizeof error);
    ::_exit(127);
}

void redirect(const ChildSetup& setup, int from, int to, int flags) {
    const int fd = from >= 0 ? from : ::open("/dev/null", flags | O_CLOEXEC);
    if (fd < 0 || ::dup2(fd, to) < 0)
        failInChild(setup);
}

// The child turns into the tool: a session of its own, the signal defaults, its streams, its folder,
// and a death signal from the kernel when the thread that started it ends. That thread waits in `run`
// until the tool has exited, so it ends only with the process: the tool never outlives the app,
// however the app ends.
[[noreturn]] void becomeTheTool(const ChildSetup& setup) {
    if (::setsid() < 0 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        failInChild(setup);
    // The app may have ended between the fork and the line above, before the signal was asked for.
    if (::getppid() != setup.parent)
        ::_exit(127);
    // The app's threads hold some signals back and ignore SIGPIPE; the tool starts with the defaults.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    redirect(setup, -1, 0, O_RDONLY);
    redirect(setup, setup.outWrite, 1, O_WRONLY);
    redirect(setup, setup.errWrite, 2, O_WRONLY);
    if (setup.workingDirectory && ::chdir(setup.workingDirectory) != 0)
        failInChild(setup);
    ::execve(setup.program, setup.argv, setup.environment);
    failInChild(setup);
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
    }
    ChildSetup setup{
        program.c_str(), argv.data(),
        ::environ,       options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str(),
        outWrite.get(),  errWrite.get(),
        ::getpid(),      -1};
    std::array<int, 2> report{};
    if (::pipe2(report.data(), O_CLOEXEC) != 0)
        return notStarted(program, errno);
    FileDescriptor reportRead(report[0]), reportWrite(report[1]);
    setup.reportFd = reportWrite.get();

    const pid_t pid = ::fork();
    if (pid < 0)
        return notStarted(program, errno);
    if (pid == 0)
        becomeTheTool(setup);
    reportWrite.reset();
    // The pipe closes unread when the tool's program replaced the child; otherwise it says why not.
    int childError = 0;
    ssize_t got = 0;
    while ((got = ::read(reportRead.get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    if (got == ssize_t(sizeof childError)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return notStarted(program, childError);
    }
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
            // Seen ended but not yet reaped, the tool still answers for what it wrote, to the end.
            siginfo_t ended{};
            const int seen = ::waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT);
            if (seen == 0 && ended.si_pid == pid) {
                if (options.writeLimit)
                    result.bytesWritten = bytesWritten(pid);
                while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
                }
                exited = true;
            } else {
                exited = seen < 0 && errno != EINTR;
            }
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
