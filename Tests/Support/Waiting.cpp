/*
 * Sleeps in poll on a descriptor the kernel wakes: inotify for a folder, a pidfd for a process,
 * the given descriptor for output. Each loop works out the time left from a steady clock, so early
 * wakes do not stretch the timeout. endChild signals and hands over to forChildEnd, which waits
 * through forProcessEnd and then reaps. processesRunning stands apart as a single pass over /proc.
 */
#include "Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrip::testing::Waiting {

bool untilInFolder(const std::string& folder, const std::function<bool()>& check,
                   std::chrono::milliseconds timeout) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch, folder.c_str(),
                        IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool held = false;
    for (;;) {
        // Looked at after the watch is in place, so a change in between still wakes us.
        held = check();
        // The check comes before the time test, so it runs at least once even with a zero timeout,
        // and again after a poll that timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (held || left.count() <= 0)
            break;
        pollfd changes{watch, POLLIN, 0};
        if (::poll(&changes, 1, int(left.count())) > 0) {
            char events[4096];
            // Empties the queue, or the next poll would return at once for old events. The
            // descriptor is non-blocking, so the read fails instead of hanging when nothing is
            // left.
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
    ::close(watch);
    return held;
}

bool forPath(const std::string& path, std::chrono::milliseconds timeout) {
    const auto slash = path.rfind('/');
    // For /x the slash is at 0 and substr would give an empty folder; /tmp/x gives /tmp.
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return untilInFolder(
        folder,
        [&] {
            // lstat does not follow links, so a dangling symbolic link counts as present.
            struct stat info {};
            return ::lstat(path.c_str(), &info) == 0;
        },
        timeout);
}

bool forProcessEnd(pid_t pid, std::chrono::milliseconds timeout) {
    // A pidfd turns readable when the process ends, without reaping it, so a child's status is
    // still there for waitpid.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return true; // no such process any more
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int woken = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ended{fd, POLLIN, 0};
        // Clamped because poll takes a negative time as no limit; at 0 it still notices a process
        // that has already ended.
        woken = ::poll(&ended, 1, int(std::max<std::int64_t>(left.count(), 0)));
        // A signal the test's process takes (a child of another test ending) is no answer.
        if (woken >= 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    return woken > 0;
}

std::optional<std::string> forEndOfOutput(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string output;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        const int woken = left.count() > 0 ? ::poll(&readable, 1, int(left.count())) : 0;
        if (woken < 0 && errno == EINTR)
            continue;
        // Time is up: the part read so far is dropped, so a caller never takes it for the whole
        // output.
        if (woken <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return output;
        output.append(buffer, std::size_t(got));
    }
}

int forChildEnd(pid_t pid, const std::string& what, std::chrono::milliseconds ceiling) {
    // A failed fork gives -1, which waitpid would read as any child and so reap a stranger.
    if (pid <= 0)
        return -1;
    // A group leader's group id equals its own pid; kill with the negated pid then reaches the
    // whole group.
    const bool leadsGroup = ::getpgid(pid) == pid;
    if (!forProcessEnd(pid, ceiling)) {
        ADD_FAILURE() << what << " (pid " << pid << ") did not end within "
                      << std::chrono::duration_cast<std::chrono::seconds>(ceiling).count() << " s; killed";
        ::kill(leadsGroup ? -pid : pid, SIGKILL);
    }
    // Keeps its -1 when waitpid fails, as for a child already reaped; otherwise it is the raw
    // status for WIFEXITED and its kin.
    int status = -1;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int endChild(pid_t pid, int signal, const std::string& what) {
    // kill takes -1 as every process it may signal and 0 as the caller's own group.
    if (pid <= 0)
        return -1;
    const pid_t whom = ::getpgid(pid) == pid ? -pid : pid;
    ::kill(whom, signal);
    // A stopped process takes the signal only once it runs again.
    ::kill(whom, SIGCONT);
    return forChildEnd(pid, what + " asked to end by SIG" + ::sigabbrev_np(signal), endCeiling);
}

std::vector<pid_t> processesRunning(const std::string& program, const std::string& argument,
                                    const std::string& folder) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file("/proc/" + name + "/cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<std::string> words;
        std::string::size_type start = 0;
        // NUL bytes end the words: "a\0bc\0" gives a from 0 and bc from 2, then start is 5, the
        // size, and no empty word follows.
        while (start < line.size()) {
            const auto end = line.find('\0', start);
            words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end == std::string::npos ? line.size() : end + 1;
        }
        if (words.empty() || words.front() != program)
            continue;
        char cwd[4096];
        // readlink adds no terminating NUL, so the length bounds the string; a process whose link
        // cannot be read is passed over.
        const ssize_t length = ::readlink(("/proc/" + name + "/cwd").c_str(), cwd, sizeof cwd);
        if (length <= 0 || !std::string(cwd, std::size_t(length)).starts_with(folder))
            continue;
        for (const auto& word : words) {
            if (word.find(argument) != std::string::npos) {
                found.push_back(pid_t(std::stoi(name)));
                // One matching word is enough, so a pid is listed once.
                break;
            }
        }
    }
    ::closedir(proc);
    return found;
}

} // namespace veltrip::testing::Waiting
