// Times a refresh of the Compare Folders window, from the click to the plan in its table (both
// snapshots, the plan, the table model; offscreen), against rsync's dry run over the same two flat
// folders, in the same run with a warm cache. Prints each time and the ratio.
#include "Veltrip/CompareSync/CompareSyncWindowController.h"

#include "VeltripCore/CompareSync/CompareSyncSnapshot.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include "BenchSupport/AboveMark.h"
#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/NoAlerts.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/PeakGrowth.h"
#include "BenchSupport/Programs.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <QApplication>
#include <QTableView>

#include <cstdlib>
#include <fcntl.h>
#include <fmt/format.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

void writeDatedFile(const std::string& path, std::size_t size, time_t modified) {
    writeFile(path, std::string(size, 'x'));
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        fail("cannot date " + path);
}

// Two flat folders of `count` files each: 1% changed in size, 1% newer in the source, 1% on one
// side only (half in each folder). Returns how many files both hold together.
long makeFolders(const std::string& source, const std::string& target, int count) {
    makeFolder(source);
    makeFolder(target);
    const time_t base = 1'700'000'000;
    long files = 0;
    for (int index = 0; index < count; ++index) {
        const std::string name = fmt::format("/file-{:06}.txt", index);
        const int kind = index % 100;
        if (kind != 98) {
            writeDatedFile(source + name, 64, kind == 1 ? base + 100 : base);
            ++files;
        }
        if (kind != 99) {
            writeDatedFile(target + name, kind == 0 ? 32 : 64, base);
            ++files;
        }
    }
    return files;
}

double timeRsync(const std::string& source, const std::string& target) {
    ProgramOptions options;
    options.streams = Streams::errorsShown;
    return seconds([&] {
        runProgram({"rsync", "-an", "--delete", "--itemize-changes", source + "/", target + "/"}, options);
    });
}

// Waits until every comparison under way has landed; the table then takes the new rows and draws what
// is in view.
void waitForPlan(CompareSyncWindowController& window, PumpedMainQueue& mainQueue) {
    if (!mainQueue.pumpUntil([&] { return window.comparisonsRunning() == 0; }, std::chrono::minutes(5)))
        fail("the comparison did not finish");
    mainQueue.pump();
    window.tableView()->viewport()->repaint();
    QCoreApplication::processEvents();
}

double timeRefresh(CompareSyncWindowController& window, PumpedMainQueue& mainQueue) {
    const auto start = Clock::now();
    window.refresh();
    waitForPlan(window, mainQueue);
    return secondsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    std::string workParent = defaultWorkParent();
    int count = 100'000;
    int runs = 3;
    parseOptions(argc, argv, {workOption(workParent), countOption("--files", count, 100), runsOption(runs)},
                 "usage: veltrip-bench-compare [--work FOLDER] [--files N] [--runs N]");
    const std::string work = makeWorkFolder(workParent, "veltrip-bench-compare");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);

    const std::string source = work + "/source";
    const std::string target = work + "/target";
    const long entries = makeFolders(source, target, count);
    fmt::print("work folder {}: two flat folders of {} files, median of {} runs, warm cache\n", work, count,
               runs);

    PumpedMainQueue mainQueue;
    NoAlerts alerts;
    {
        CompareSyncWindowController window(
            [] { return std::nullopt; }, [] { return std::nullopt; },
            [](const std::string& folder) { return CompareSync::snapshot(folder); },
            [](const CompareSync::Plan&) { return std::nullopt; }, mainQueue, alerts);
        // Memory counts from before the window opens on the two folders: the growth of its first
        // comparison (no plan yet to replace), then the peak of every refresh after it, which each
        // hold the plan shown while the next one is made. Opening is waited for: a refresh clicked
        // while it still compares would be a second comparison at the same time. The opening and one
        // refresh of each side warm the cache. rsync runs in a process of its own.
        PeakGrowth memory;
        window.show(source, target, std::nullopt);
        waitForPlan(window, mainQueue);
        memory.firstRoundDone();
        timeRefresh(window, mainQueue);
        timeRsync(source, target);
        std::vector<double> ours;
        std::vector<double> reference;
        for (int run = 0; run < runs; ++run) {
            ours.push_back(timeRefresh(window, mainQueue));
            reference.push_back(timeRsync(source, target));
        }
        memory.print("refresh", "entry", double(entries), 500, 44);
        const double mine = median(ours);
        const double theirs = median(reference);
        fmt::print("{:<44} {:>8.3f} s\n", "refresh to plan in the window", mine);
        fmt::print("{:<44} {:>8.3f} s\n", "rsync -an --delete --itemize-changes", theirs);
        fmt::print("{:<44} {:>8.2f}x (goal <= 1.0){}\n", "ratio window / rsync", mine / theirs,
                   aboveMark(mine / theirs, 1.0));
        fmt::print("rows {}, ready to copy or update {}\n", window.plan().rows.size(),
                   window.plan().executableCount());
    }
    if (auto error = FileSystem::remove(work))
        fail("cannot remove " + work + ": " + *error);
    return 0;
}
