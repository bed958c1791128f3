// Times the file-job executor with the real file operations against cp -a, a bare rename (moves within
// one volume) and mv (moves across volumes) on the same data, in the same run: one 1 GiB file and a
// tree of 20,000 small files. Prints each time and the ratio.
// The app's whole copy job (progress panel, history, receipt, log, result notice; offscreen) is timed
// against cp -a on the tree too.
#include "Veltrip/AppDelegate.h"

#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripPlatform/FreedMemory.h"

#include "BenchSupport/AppCommand.h"
#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/MachineLoad.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/Programs.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <QApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

// cp and mv say nothing unless they fail, and then why.
void runTool(std::vector<std::string> arguments) {
    ProgramOptions options;
    options.streams = Streams::errorsShown;
    runProgram(std::move(arguments), options);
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
    std::vector<double> reference;
    std::vector<double> executor;
};

// Medians, with the load the machine was under when the row was done.
void printRow(const std::string& label, const std::string& tool, const Timing& timing) {
    const double reference = median(timing.reference);
    const double executor = median(timing.executor);
    fmt::print("{:<34} {:>9.3f} s   executor {:>9.3f} s   ratio {:.3f}   ({})\n", label + " (" + tool + ")",
               reference, executor, executor / reference, machineLoad());
}

// Each of `runs` for the copy in the same folder tree, alternating which side goes first.
Timing timeCopy(const std::string& source, const std::string& work, int runs) {
    const std::string name = source.substr(source.rfind('/') + 1);
    const std::string byCp = work + "/copy-cp";
    const std::string byExecutor = work + "/copy-executor";
    makeFolder(byCp);
    makeFolder(byExecutor);
    Timing timing;
    for (int run = 0; run < runs; ++run) {
        auto cp = [&] {
            timing.reference.push_back(seconds(
                [&] {
                    runTool({"cp", "-a", source, byCp + "/" + name});
                },
                Sync::first));
            removeIfThere(byCp + "/" + name);
        };
        auto executor = [&] {
            timing.executor.push_back(
                seconds([&] { runExecutor(FileOpKind::copy, source, byExecutor); }, Sync::first));
            removeIfThere(byExecutor + "/" + name);
        };
        alternate(run, cp, executor);
    }
    return timing;
}

// The reference's move: within one volume the rename the executor makes, in this process as the
// executor's is (an `mv` would add starting a process to one side only); across volumes `mv`, whose
// copy and deletion outweigh its start.
enum class Reference { rename, mv };

void moveByRename(const std::string& source, const std::string& destination) {
    // Never over an existing item, as the executor moves.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0)
        fail(fmt::format("cannot rename {}: {}", source, std::strerror(errno)));
}

// Each of `runs` for a move into `destDir` (and back, untimed), alternating which side goes first.
Timing timeMove(const std::string& source, const std::string& destDir, Reference by, int runs) {
    const std::string name = source.substr(source.rfind('/') + 1);
    const std::string moved = destDir + "/" + name;
    Timing timing;
    for (int run = 0; run < runs; ++run) {
        auto reference = [&] {
            timing.reference.push_back(seconds(
                [&] {
                    if (by == Reference::rename)
                        moveByRename(source, moved);
                    else
                        runTool({"mv", source, moved});
                },
                Sync::first));
            runTool({"mv", moved, source});
        };
        auto executor = [&] {
            timing.executor.push_back(
                seconds([&] { runExecutor(FileOpKind::move, source, destDir); }, Sync::first));
            runTool({"mv", moved, source});
        };
        alternate(run, reference, executor);
    }
    return timing;
}

// Each of `runs` for copying `sources` into a folder: cp -a against the app's whole job.
Timing timeAppCopy(AppDelegate& delegate, const std::vector<std::string>& sources, const std::string& work,
                   int runs) {
    const std::string byCp = work + "/app-cp";
    const std::string byApp = work + "/app-job";
    Timing timing;
    for (int run = 0; run < runs; ++run) {
        makeFolder(byCp);
        makeFolder(byApp);
        auto cp = [&] {
            std::vector<std::string> arguments = {"cp", "-a"};
            arguments.insert(arguments.end(), sources.begin(), sources.end());
            arguments.push_back(byCp + "/");
            timing.reference.push_back(seconds([&] { runTool(arguments); }, Sync::first));
            removeIfThere(byCp);
        };
        auto app = [&] {
            timing.executor.push_back(
                seconds([&] { runAppCommand(delegate, VTCommand::Verb::copyToFavorite, sources, byApp); },
                        Sync::first));
            removeIfThere(byApp);
        };
        alternate(run, cp, app);
    }
    return timing;
}

bool onDifferentDevices(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev != second.st_dev;
}

} // namespace

int main(int argc, char** argv) {
    // The agent's own allocator limits: its memory is measured as it would be.
    FreedMemory::returnToSystem();
    std::string workParent = defaultWorkParent();
    std::string otherParent = "/dev/shm";
    int runs = 3;
    parseOptions(argc, argv, {workOption(workParent), textOption("--other", otherParent), runsOption(runs)},
                 "usage: veltrip-bench-fileops [--work FOLDER] [--other FOLDER ON ANOTHER FILE SYSTEM] "
                 "[--runs N]");

    const std::string work = makeWorkFolder(workParent, "veltrip-bench");
    useScratchHome(work);
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);
    const bool crossVolume = onDifferentDevices(work, otherParent);
    const std::string other = crossVolume ? makeWorkFolder(otherParent, "veltrip-bench") : std::string();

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
    fmt::print(
        "data: 1 GiB file; tree of 20,000 files in 200 folders; median of {} alternating runs each; {}\n\n",
        runs, machineLoad());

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
    printRow("move 1 GiB file, same volume", "renameat2",
             timeMove(large, sameVolume, Reference::rename, runs));
    printRow("move 20,000 files, same volume", "renameat2",
             timeMove(tree, sameVolume, Reference::rename, runs));
    if (crossVolume) {
        printRow("move 1 GiB file across volumes", "mv", timeMove(large, other, Reference::mv, runs));
        printRow("move 20,000 files across volumes", "mv", timeMove(tree, other, Reference::mv, runs));
    }
    return 0;
}
