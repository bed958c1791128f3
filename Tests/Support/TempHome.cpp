/*
 * Gives each test a throwaway home folder with the environment variables pointing into it, and
 * offers helpers for files and child processes. Set-up records the environment and working folder
 * before changing anything, and tear-down puts them back from those records, so the two must stay
 * in step. Paths inside the home can be asked for only between them. The process helpers share one
 * way of becoming another program; one returns at once, the other collects output and exit code.
 */
#include "TempHome.h"

#include "EventCeiling.h"
#include "Waiting.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace veltrip::testing {

namespace {

// In a forked child: becomes the program, or ends.
[[noreturn]] void execute(const std::vector<std::string>& arguments) {
    // Points into the caller's strings, which must outlive the exec call. The first argument is
    // the program's path, as execv does not search PATH, so the list must not be empty.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

void TempHome::SetUp() {
    // Copied as whole "NAME=value" strings, since the calls below change the environment itself.
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment_.emplace_back(*variable);
    std::error_code error;
    // On an error this stays empty, and TearDown then does not change folder.
    workingFolder_ = std::filesystem::current_path(error).string();
    // Short, so UNIX socket paths below it stay within their limit.
    char pattern[] = "/tmp/vt-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Set only once the folder exists: if mkdtemp fails, the root stays empty and TearDown removes
    // nothing.
    root_ = pattern;
    // Parents come before children, because mkdir makes one level at a time.
    for (const char* folder : {"/home", "/home/.local", "/home/.local/share", "/home/.config", "/run"})
        ASSERT_EQ(::mkdir((root_ + folder).c_str(), 0700), 0);
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/home/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/home/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    unsetenv("VELTRIP_NO_GROUP_CONTAINER");
}

void TempHome::TearDown() {
    // Leaves the temporary tree before it is removed, in case the test had moved into it.
    if (!workingFolder_.empty())
        static_cast<void>(::chdir(workingFolder_.c_str()));
    std::error_code ignored;
    if (!root_.empty())
        std::filesystem::remove_all(root_, ignored);
    // The tests after this one in the same process find the environment this one found.
    if (environment_.empty())
        return;
    ::clearenv();
    // Split at the first "=", so a value may hold more of them: "A=b=c" restores A as "b=c".
    for (const auto& variable : environment_) {
        const auto equals = variable.find('=');
        if (equals != std::string::npos)
            ::setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
    }
}

std::string TempHome::path(const std::string& relative) const {
    // Before SetUp the root is empty and the path would name a place under "/", shared by every
    // test running at once (and writable when the tests run as root).
    if (root_.empty()) {
        std::fprintf(stderr, "TempHome::path(\"%s\") asked before SetUp\n", relative.c_str());
        std::abort();
    }
    return root_ + "/" + relative;
}

std::vector<std::string> TempHome::emptyFilesWithPathsOf(const std::string& folder, int count,
                                                         std::size_t length) {
    std::vector<std::string> paths;
    // With a folder of 6 characters and a length of 50, 50 - 6 - 11 leaves 33 letters. The
    // subtraction is unsigned, so `length` must be at least the folder's plus 11.
    const std::size_t padding = length - folder.size() - std::string("/100000.txt").size();
    for (int i = 0; i < count; ++i) {
        // Starting at 100000 keeps the number at six digits, and so all paths equally long, for up
        // to 900,000 files.
        paths.push_back(folder + "/" + std::string(padding, 'n') + std::to_string(100'000 + i) + ".txt");
        writeFile(paths.back(), "");
    }
    return paths;
}

// Makes missing parent folders and replaces a file that is already there.
void TempHome::writeFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

// A file that cannot be opened reads as empty; `exists` tells the two apart.
std::string TempHome::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool TempHome::exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> TempHome::listFolder(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        names.push_back(entry.path().filename().string());
    // The iterator promises no order; sorting lets tests compare whole lists. A folder that cannot
    // be read gives an empty one.
    std::sort(names.begin(), names.end());
    return names;
}

// Does not wait: the caller has to reap the child. Returns -1 when the fork fails.
pid_t startProcess(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0)
        execute(arguments);
    return child;
}

// Standard output and error go into one pipe and come back as one text. The parent closes its own
// writing end, or the end of the output would never show.
ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& extraEnvironment) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // Set in the child, so the test's own environment stays as it is.
        for (const auto& [key, value] : extraEnvironment)
            ::setenv(key.c_str(), value.c_str(), 1);
        execute(arguments);
    }
    ::close(pipeFds[1]);
    std::string what;
    for (const auto& argument : arguments)
        what += (what.empty() ? "" : " ") + argument;
    ProcessResult result;
    // Its output ends when it does, unless something it started in the background holds it.
    const auto deadline = std::chrono::steady_clock::now() + eventCeiling;
    // Read before waiting for the child, which would block on a full pipe if nobody emptied it.
    const auto output = Waiting::forEndOfOutput(pipeFds[0]);
    ::close(pipeFds[0]);
    result.output = output.value_or("");
    if (!output && Waiting::forProcessEnd(child, std::chrono::milliseconds(0)))
        ADD_FAILURE() << what << ": what it started in the background kept its output open past "
                      << std::chrono::duration_cast<std::chrono::seconds>(eventCeiling).count() << " s";
    // Reading and waiting share one ceiling: 10 s spent on output leave 10 s less for the exit.
    // Once it is used up, the wait gets zero, not a negative time.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int status = Waiting::forChildEnd(child, what, std::max(left, std::chrono::milliseconds(0)));
    // Death by a signal is reported as shells do: signal 9 gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace veltrip::testing
