// Times the file-job executor with the real file operations against cp -a and mv on the same data,
// in the same run: one 1 GiB file and a tree of 20,000 small files. Prints each time and the ratio.
// The app's whole copy job (progress panel, history, receipt, log, result notice; offscreen) is timed
// against cp -a on the tree too.
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"

#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripPlatform/FileSystem.h"

#include <QApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace veltrip;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& message) {
    fmt::print(stderr, "bench: {}\n", message);
    std::exit(1);
}

void runProgram(std::vector<std::string> arguments) {
    pid_t child = ::fork();
    if (child < 0)
        fail("fork failed");
    if (child == 0) {
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(fmt::format("{} failed", arguments.front()));
}

void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        fail("cannot create " + path);
}

void writeRandomFile(const std::string& path, std::size_t size, std::mt19937_64& random) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        fail("cannot write " + path);
    std::vector<std::uint64_t> block(std::min<std::size_t>(size, 1 << 20) / 8 + 1);
    for (std::size_t written = 0; written < size;) {
        for (auto& word : block)
            word = random();
        std::size_t chunk = std::min(size - written, block.size() * 8);
        if (::write(fd, block.data(), chunk) != ssize_t(chunk))
            fail("cannot write " + path);
        written += chunk;
    }
    ::close(fd);
}

void removeIfThere(const std::string& path) {
    if (FileSystem::exists(path)) {
        if (auto error = FileSystem::remove(path))
            fail("cannot remove " + path + ": " + *error);
    }
}

double seconds(const std::function<void()>& work) {
    ::sync();
    auto started = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - started).count();
}

void runExecutor(FileOpKind kind, const std::string& source, const std::string& destDir) {
    auto ops = FileOpExecutor::FileOps::real();
    // As the app runs it: with a progress listener, so sizes are measured and the live watch runs.
    auto reports = FileOpExecutor::run(
        kind, {source}, destDir,
        [](const std::vector<std::string>&) {
            return std::optional<std::map<std::string, ConflictResolution>>();
        },
        ops, [] { return false; }, [](const FileOpExecutor::Progress&) {});
    if (reports.size() != 1 || reports.front().outcome != FileOpExecutor::FileOpReport::Outcome::completed)
        fail(fmt::format("executor {} of {} failed: {}", toString(kind), source,
                         reports.front().error.value_or("")));
}

struct Timing {
    double reference = 1e300;
    double executor = 1e300;
};

void printRow(const std::string& label, const std::string& tool, const Timing& timing) {
    fmt::print("{:<34} {:>9.3f} s   executor {:>9.3f} s   ratio {:.3f}\n", label + " (" + tool + ")",
               timing.reference, timing.executor, timing.executor / timing.reference);
}

// Best of `runs` for the copy in the same folder tree, alternating which side goes first.
Timing timeCopy(const std::string& source, const std::string& work, int runs) {
    const std::string name = source.substr(source.rfind('/') + 1);
    const std::string byCp = work + "/copy-cp";
    const std::string byExecutor = work + "/copy-executor";
    makeFolder(byCp);
    makeFolder(byExecutor);
    Timing best;
    for (int run = 0; run < runs; ++run) {
        auto cp = [&] {
            best.reference = std::min(best.reference, seconds([&] {
                                          runProgram({"cp", "-a", source, byCp + "/" + name});
                                      }));
            removeIfThere(byCp + "/" + name);
        };
        auto executor = [&] {
            best.executor =
                std::min(best.executor, seconds([&] { runExecutor(FileOpKind::copy, source, byExecutor); }));
            removeIfThere(byExecutor + "/" + name);
        };
        if (run % 2 == 0) {
            cp();
            executor();
        } else {
            executor();
            cp();
        }
    }
    return best;
}

// Best of `runs` for a move into `destDir` (and back, untimed), alternating which side goes first.
Timing timeMove(const std::string& source, const std::string& destDir, int runs) {
    const std::string name = source.substr(source.rfind('/') + 1);
    const std::string home = source.substr(0, source.rfind('/'));
    const std::string moved = destDir + "/" + name;
    Timing best;
    for (int run = 0; run < runs; ++run) {
        auto mv = [&] {
            best.reference = std::min(best.reference, seconds([&] { runProgram({"mv", source, moved}); }));
            runProgram({"mv", moved, source});
        };
        auto executor = [&] {
            best.executor =
                std::min(best.executor, seconds([&] { runExecutor(FileOpKind::move, source, destDir); }));
            runProgram({"mv", moved, source});
        };
        if (run % 2 == 0) {
            mv();
            executor();
        } else {
            executor();
            mv();
        }
    }
    return best;
}

// The app's copy job as the menu program starts it, run to its end with the event loop turning.
void runAppCopy(AppDelegate& delegate, const std::vector<std::string>& sources, const std::string& destDir) {
    delegate.process(VTCommand(VTCommand::Verb::copyToFavorite, sources, destDir, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, Uuid::make(), Date::now()));
    QEventLoop loop;
    delegate.fileJobs().afterFileJobs([&loop] { loop.quit(); });
    loop.exec();
}

// Best of `runs` for copying `sources` into a folder: cp -a against the app's whole job.
Timing timeAppCopy(AppDelegate& delegate, const std::vector<std::string>& sources, const std::string& work,
                   int runs) {
    const std::string byCp = work + "/app-cp";
    const std::string byApp = work + "/app-job";
    Timing best;
    for (int run = 0; run < runs; ++run) {
        makeFolder(byCp);
        makeFolder(byApp);
        auto cp = [&] {
            std::vector<std::string> arguments = {"cp", "-a"};
            arguments.insert(arguments.end(), sources.begin(), sources.end());
            arguments.push_back(byCp + "/");
            best.reference = std::min(best.reference, seconds([&] { runProgram(arguments); }));
            removeIfThere(byCp);
        };
        auto app = [&] {
            best.executor = std::min(best.executor, seconds([&] { runAppCopy(delegate, sources, byApp); }));
            removeIfThere(byApp);
        };
        if (run % 2 == 0) {
            cp();
            app();
        } else {
            app();
            cp();
        }
    }
    return best;
}

// The app keeps its history, log and lists under the home folder: give it one inside the work folder.
void useScratchHome(const std::string& work) {
    const std::string home = work + "/home";
    for (const auto& folder :
         {home, home + "/.local", home + "/.local/share", home + "/.config", home + "/run"})
        makeFolder(folder);
    ::chmod((home + "/run").c_str(), 0700);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool onDifferentDevices(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev != second.st_dev;
}

std::string makeScratch(const std::string& parent) {
    std::string pattern = parent + "/veltrip-bench-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("cannot create a folder in " + parent);
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    std::string workParent = tmp && *tmp ? tmp : "/var/tmp";
    std::string otherParent = "/dev/shm";
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--work" && i + 1 < argc)
            workParent = argv[++i];
        else if (argument == "--other" && i + 1 < argc)
            otherParent = argv[++i];
        else if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            fail("usage: veltrip-bench-fileops [--work FOLDER] [--other FOLDER ON ANOTHER FILE SYSTEM] "
                 "[--runs N]");
    }

    const std::string work = makeScratch(workParent);
    useScratchHome(work);
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);
    const bool crossVolume = onDifferentDevices(work, otherParent);
    const std::string other = crossVolume ? makeScratch(otherParent) : std::string();

    fmt::print("work folder {}{}\n", work,
               crossVolume ? ", other file system " + other : ", no other file system");
    std::mt19937_64 random(2001);
    const std::string large = work + "/large.bin";
    writeRandomFile(large, std::size_t(1) << 30, random);
    const std::string tree = work + "/tree";
    makeFolder(tree);
    for (int folder = 0; folder < 200; ++folder) {
        const std::string sub = fmt::format("{}/folder-{:03}", tree, folder);
        makeFolder(sub);
        for (int file = 0; file < 100; ++file)
            writeRandomFile(fmt::format("{}/file-{:03}.txt", sub, file), 512 + (random() % 7680), random);
    }
    fmt::print("data: 1 GiB file; tree of 20,000 files in 200 folders; best of {} runs each\n\n", runs);

    printRow("copy 1 GiB file", "cp -a", timeCopy(large, work, runs));
    printRow("copy 20,000 small files", "cp -a", timeCopy(tree, work, runs));
    {
        AppDelegate delegate({});
        printRow("app job: copy the tree", "cp -a", timeAppCopy(delegate, {tree}, work, runs));
        std::vector<std::string> folders;
        for (int folder = 0; folder < 200; ++folder)
            folders.push_back(fmt::format("{}/folder-{:03}", tree, folder));
        printRow("app job: copy 200 folders", "cp -a", timeAppCopy(delegate, folders, work, runs));
    }
    const std::string sameVolume = work + "/moved";
    makeFolder(sameVolume);
    printRow("move 1 GiB file, same volume", "mv", timeMove(large, sameVolume, runs));
    printRow("move 20,000 files, same volume", "mv", timeMove(tree, sameVolume, runs));
    if (crossVolume) {
        printRow("move 1 GiB file across volumes", "mv", timeMove(large, other, runs));
        printRow("move 20,000 files across volumes", "mv", timeMove(tree, other, runs));
    }

    removeIfThere(work);
    if (crossVolume)
        removeIfThere(other);
    return 0;
}
