/*
 * Spawns a tool with its output sent to /dev/null, waits for it and turns a bad ending into a
 * failure of the benchmark.
 */
#include "BenchSupport/Programs.h"

#include "BenchSupport/Fail.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrip::bench {

void runProgram(std::vector<std::string> arguments, const ProgramOptions& options) {
    // Copied before the argument pointers are taken, for use in the failure messages.
    const std::string name = options.name.empty() ? arguments.front() : options.name;
    std::vector<char*> argv;
    // The pointers lead into `arguments`, which must not change until the spawn is done.
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // File actions run in the order they were added: standard output is /dev/null by now, so the
    // error stream goes there too.
    if (options.streams == Streams::discarded)
        ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (!options.workingDirectory.empty())
        ::posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // The child would inherit the signals that `makeWorkFolder` holds back, and could then not be
    // interrupted by them.
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes,
                               short(POSIX_SPAWN_SETSIGMASK | (options.ownSession ? POSIX_SPAWN_SETSID : 0)));
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself, so errno is not used here.
    if (spawned != 0)
        fail(fmt::format("cannot run {}: {}", name, std::strerror(spawned)));

    int status = 0;
    // A signal handled meanwhile can interrupt the wait, which is then taken up again.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            fail(fmt::format("lost {}: {}", name, std::strerror(errno)));
    }
    // A tool killed by a signal has no exit status and counts as failed whatever `highestSuccess`
    // is.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > options.highestSuccess)
        fail(fmt::format("{} failed", name));
}

} // namespace veltrip::bench
