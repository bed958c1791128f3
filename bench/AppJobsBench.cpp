// The app's file jobs as a user waits for them, each against a command-line tool doing the same in the
// same run: the whole job through the agent's own handler (offscreen), from the command to the result
// notice, progress panel, history, receipt and log included. Runs alternate, the median of each side
// is kept, and every row prints its ratio next to its goal.
#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/History/ActivityHistory.h"
#include "VeltripCore/History/ActivityHistoryStore.h"
#include "VeltripPlatform/FreedMemory.h"

#include "BenchSupport/AboveMark.h"
#include "BenchSupport/AppCommand.h"
#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/MachineLoad.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/Programs.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <QApplication>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

struct Row {
    std::vector<double> app;
    std::vector<double> reference;
    // What the job cannot go below on this machine, when the row has one.
    std::vector<double> floor;
};

// A ratio above its goal is marked, as every benchmark marks a miss.
void printRow(const std::string& what, const std::string& tool, const Row& row, double goal,
              const std::string& extra = {}) {
    const double app = median(row.app);
    const double reference = median(row.reference);
    const double ratio = app / reference;
    fmt::print("{:<52} {:>8.3f} s  {:<10} {:>8.3f} s  ratio {:>5.2f}  goal ≤ {}{}{}  ({})\n", what, app, tool,
               reference, ratio, goal, aboveMark(ratio, goal), extra, machineLoad());
    if (!row.floor.empty()) {
        const double floor = median(row.floor);
        fmt::print("{:<52} {:>8.3f} s  job / floor {:.2f}\n",
                   "  its floor: cp -a, then openssl dgst -sha256 of the copy", floor, app / floor);
    }
}

// cp -a against the app's copy job of the same sources into an empty folder, alternating.
Row timeCopies(AppDelegate& delegate, const std::vector<std::string>& sources, const std::string& work,
               int runs) {
    const std::string byCp = work + "/by-cp";
    const std::string byApp = work + "/by-app";
    Row row;
    for (int run = 0; run < runs; ++run) {
        makeFolder(byCp);
        makeFolder(byApp);
        auto cp = [&] {
            std::vector<std::string> arguments = {"cp", "-a"};
            arguments.insert(arguments.end(), sources.begin(), sources.end());
            arguments.push_back(byCp + "/");
            row.reference.push_back(seconds([&] { runProgram(arguments); }, Sync::first));
        };
        auto app = [&] {
            row.app.push_back(
                seconds([&] { runAppCommand(delegate, VTCommand::Verb::copyToFavorite, sources, byApp); },
                        Sync::first));
        };
        alternate(run, cp, app);
        removeIfThere(byCp);
        removeIfThere(byApp);
    }
    return row;
}

std::vector<std::string> makeFiles(const std::string& folder, int count, std::mt19937_64& random) {
    makeFolder(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(fmt::format("{}/file-{:05}.txt", folder, i));
        writeRandomFile(paths.back(), 512 + (random() % 3584), random);
    }
    return paths;
}

// The receipt checks a copy by its content: on a CPU without SHA instructions the hash, not the
// copy, is most of the job. The least such a job can take here is the copy and one hash of it, timed
// as a third side beside the other two, each run in another order.
Row timeCopyWithReceipt(AppDelegate& delegate, const std::string& file, const std::string& work, int runs) {
    const std::string byCp = work + "/by-cp";
    const std::string byFloor = work + "/by-floor";
    const std::string byApp = work + "/by-app";
    const std::string name = file.substr(file.rfind('/') + 1);
    Row row;
    for (int run = 0; run < runs; ++run) {
        for (const auto& folder : {byCp, byFloor, byApp})
            makeFolder(folder);
        const std::vector<std::function<void()>> sides = {
            [&] {
                row.reference.push_back(seconds(
                    [&] {
                        runProgram({"cp", "-a", file, byCp + "/"});
                    },
                    Sync::first));
            },
            [&] {
                row.floor.push_back(seconds(
                    [&] {
                        runProgram({"cp", "-a", file, byFloor + "/"});
                        runProgram({"openssl", "dgst", "-sha256", byFloor + "/" + name});
                    },
                    Sync::first));
            },
            [&] {
                row.app.push_back(
                    seconds([&] { runAppCommand(delegate, VTCommand::Verb::copyToFavorite, {file}, byApp); },
                            Sync::first));
            },
        };
        for (std::size_t i = 0; i < sides.size(); ++i)
            sides[(i + std::size_t(run)) % sides.size()]();
        for (const auto& folder : {byCp, byFloor, byApp})
            removeIfThere(folder);
    }
    return row;
}

// A history already at its limit: 100 entries of 200 items each, as a busy user's is.
void fillHistory(const std::string& work) {
    std::vector<ActivityHistory::Entry> entries;
    for (int e = 0; e < int(ActivityHistory::maxEntries); ++e) {
        std::vector<FileOpExecutor::FileOpReport> reports;
        for (int i = 0; i < 200; ++i) {
            const std::string source = fmt::format("{}/earlier/batch-{:03}/photo-{:03}.jpg", work, e, i);
            reports.push_back({source, fmt::format("{}/archive/batch-{:03}/photo-{:03}.jpg", work, e, i),
                               FileOpExecutor::FileOpReport::Outcome::completed, std::nullopt});
        }
        entries.push_back(ActivityHistory::makeEntry(FileOpKind::copy, work + "/archive", Date::now(),
                                                     Date::now(), reports, {}, Uuid::make()));
    }
    ActivityHistoryStore(ActivityHistoryStore::defaultPath()).save(entries);
}

// What 40 tidies of 25,000 photos leave: a million items in the history.
void fillHistoryWithAMillionItems(const std::string& work) {
    ActivityHistoryStore store(ActivityHistoryStore::defaultPath());
    for (int e = 0; e < 40; ++e) {
        std::vector<FileOpExecutor::FileOpReport> reports;
        for (int i = 0; i < 25000; ++i)
            reports.push_back({fmt::format("{}/photos-{:02}/IMG_{:05}.jpg", work, e, i),
                               fmt::format("{}/photos-{:02}/Images/IMG_{:05}.jpg", work, e, i),
                               FileOpExecutor::FileOpReport::Outcome::completed, std::nullopt});
        store.record(ActivityHistory::makeEntry(FileOpKind::move, fmt::format("{}/photos-{:02}", work, e),
                                                Date::now(), Date::now(), reports, {}, Uuid::make()));
    }
}

// A one-file copy with that history against the same copy with none: the history's files are moved
// aside for the empty side and back after it.
Row timeCopyAgainstHistory(AppDelegate& delegate, const std::string& file, const std::string& work,
                           int runs) {
    const std::string index = ActivityHistoryStore::defaultPath();
    const std::string items = SharedPaths::appSupportDir() + "/activity-history-items";
    const std::string byFull = work + "/by-full";
    const std::string byEmpty = work + "/by-empty";
    Row row;
    for (int run = 0; run < runs; ++run) {
        makeFolder(byFull);
        makeFolder(byEmpty);
        auto full = [&] {
            row.app.push_back(
                seconds([&] { runAppCommand(delegate, VTCommand::Verb::copyToFavorite, {file}, byFull); },
                        Sync::first));
        };
        auto empty = [&] {
            for (const auto& path : {index, items})
                std::filesystem::rename(path, path + ".aside");
            row.reference.push_back(
                seconds([&] { runAppCommand(delegate, VTCommand::Verb::copyToFavorite, {file}, byEmpty); },
                        Sync::first));
            for (const auto& path : {index, items}) {
                removeIfThere(path);
                std::filesystem::rename(path + ".aside", path);
            }
        };
        alternate(run, full, empty);
        removeIfThere(byFull);
        removeIfThere(byEmpty);
    }
    return row;
}

// The Trash of the scratch home, emptied between runs so that both sides find it the same.
void emptyTrash(const std::string& home) {
    removeIfThere(home + "/.local/share/Trash");
}

struct TrashRow {
    Row row;
    std::vector<double> mainThreadShare;
};

TrashRow timeTrash(AppDelegate& delegate, const std::string& work, const std::string& home, int count,
                   int runs, std::mt19937_64& random) {
    TrashRow result;
    for (int run = 0; run < runs; ++run) {
        auto gio = [&] {
            const auto files = makeFiles(work + "/for-gio", count, random);
            std::vector<std::string> arguments = {"gio", "trash"};
            arguments.insert(arguments.end(), files.begin(), files.end());
            result.row.reference.push_back(seconds([&] { runProgram(arguments); }, Sync::first));
            removeIfThere(work + "/for-gio");
            emptyTrash(home);
        };
        auto app = [&] {
            const auto files = makeFiles(work + "/for-app", count, random);
            ::sync();
            const double mainBefore = threadSeconds();
            const double wall =
                seconds([&] { runAppCommand(delegate, VTCommand::Verb::moveToTrash, files, std::nullopt); });
            result.mainThreadShare.push_back((threadSeconds() - mainBefore) / wall);
            result.row.app.push_back(wall);
            removeIfThere(work + "/for-app");
            emptyTrash(home);
        };
        alternate(run, gio, app);
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // The agent's own allocator limits: its memory is measured as it would be.
    FreedMemory::returnToSystem();
    std::string workParent = defaultWorkParent();
    int runs = 5;
    parseOptions(argc, argv, {workOption(workParent), runsOption(runs)},
                 "usage: veltrip-bench-jobs [--work FOLDER] [--runs N]");
    const std::string work = makeWorkFolder(workParent, "veltrip-bench-jobs");
    const std::string home = useScratchHome(work);
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);
    std::mt19937_64 random(2001);

    fmt::print("work folder {}; median of {} alternating runs per side; {}\n\n", work, runs, machineLoad());
    {
        AppDelegate delegate({});
        const std::string large = work + "/large.bin";
        writeRandomFile(large, std::size_t(200) << 20, random);
        printRow("app copy job, one 200 MiB file, receipt included", "cp -a",
                 timeCopyWithReceipt(delegate, large, work, runs), 3);
        removeIfThere(large);

        const std::string tree = work + "/tree";
        makeFolder(tree);
        std::vector<std::string> folders;
        for (int folder = 0; folder < 200; ++folder) {
            folders.push_back(fmt::format("{}/folder-{:03}", tree, folder));
            makeFiles(folders.back(), 100, random);
        }
        printRow("app copy job, 20,000 files as 200 items", "cp -a",
                 timeCopies(delegate, folders, work, runs), 1.1);
        removeIfThere(tree);

        const auto thousand = makeFiles(work + "/thousand", 1000, random);
        fillHistory(work);
        const long before = residentKiB();
        const Row full = timeCopies(delegate, thousand, work, runs);
        printRow("app copy job, 1,000 files, history full", "cp -a", full, 1.3,
                 fmt::format("  (agent memory {:+} MiB after the jobs)", (residentKiB() - before) / 1024));
        removeIfThere(work + "/thousand");

        const std::string one = work + "/one.txt";
        writeRandomFile(one, 4096, random);
        fillHistoryWithAMillionItems(work);
        printRow("app copy job, one file, history of 1,000,000 items", "no history",
                 timeCopyAgainstHistory(delegate, one, work, runs), 2);
        removeIfThere(one);

        const auto trash = timeTrash(delegate, work, home, 10000, runs, random);
        const double mainShare = 100 * median(trash.mainThreadShare);
        printRow("trash 10,000 files", "gio trash", trash.row, 0.5,
                 fmt::format("  (main thread busy {:.0f}% of the job, goal ≤ 25%{})", mainShare,
                             mainShare <= 25 ? "" : ", ABOVE"));
    }
    return 0;
}
