// Times Select Matching and Tidy Folder over one flat folder of mixed files, through the app's own
// handlers (AppDelegate with its real services on the offscreen Qt platform, a home folder of its
// own): the smartSelect command until its window shows the rows, against find's listing sorted by
// version; one re-plan after a keystroke; and the tidy job, against one find … -exec mv per bucket.
// Prints each time and the ratio with its goal.
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/FileJobs/ResultHUDWindowController.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/SmartSelect/SmartSelectFeature.h"
#include "Veltrip/SmartSelect/SmartSelectWindowController.h"
#include "Veltrip/Tidy/TidyFeature.h"
#include "Veltrip/Tidy/TidyWindowController.h"

#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/FreedMemory.h"

#include "BenchSupport/AboveMark.h"
#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/MachineLoad.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/PeakGrowth.h"
#include "BenchSupport/Programs.h"
#include "BenchSupport/ResidentMemory.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <fmt/format.h>
#include <string>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

// One kind of file in the folder: how its names begin and end, and the bucket it sorts into.
struct Kind {
    const char* prefix;
    const char* extension;
    const char* bucket;
};

constexpr Kind kinds[] = {
    {"Screenshot ", ".png", "Screenshots"},
    {"photo-", ".jpg", "Images"},
    {"report-", ".pdf", "Documents"},
    {"backup-", ".zip", "Archives"},
    {"song-", ".mp3", "Audio"},
    {"clip-", ".mp4", "Video"},
    {"script-", ".py", "Code"},
    {"data-", ".dat", "Other"},
};

std::string nameOf(int index) {
    const Kind& kind = kinds[index % std::size(kinds)];
    return fmt::format("{}{}{}", kind.prefix, index, kind.extension);
}

// A failure names the whole command: the shell's own name would say nothing.
void runShell(const std::string& command) {
    ProgramOptions options;
    options.streams = Streams::errorsShown;
    options.name = command;
    runProgram({"/bin/sh", "-c", command}, options);
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

double timeFind(const std::string& folder) {
    const auto start = Clock::now();
    runShell("find " + quoted(folder) + " -maxdepth 1 -printf '%y %s %T@ %p\\n' | sort -V > /dev/null");
    return secondsSince(start);
}

// The rows drawn, as a user would first see them.
void drawTable(QTableView* table) {
    table->viewport()->repaint();
    QCoreApplication::processEvents();
}

double timeSmartSelect(AppDelegate& delegate, const std::string& folder) {
    const auto start = Clock::now();
    delegate.process(VTCommand(VTCommand::Verb::smartSelect, {}, folder, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, Uuid::make(), Date::now()));
    drawTable(delegate.smartSelect().smartSelectWindowController().tableView());
    return secondsSince(start);
}

// Moves every file of the buckets back into the folder, untimed, for the next run.
void untidy(const std::string& folder) {
    for (const Kind& kind : kinds) {
        const std::string bucket = folder + "/" + kind.bucket;
        runShell("find " + quoted(bucket) + " -mindepth 1 -maxdepth 1 -exec mv -t " + quoted(folder) +
                 " {} + && rmdir " + quoted(bucket));
    }
}

double timeFindMove(const std::string& folder) {
    const auto start = Clock::now();
    for (const Kind& kind : kinds) {
        const std::string bucket = folder + "/" + kind.bucket;
        runShell(
            fmt::format("mkdir -p {0} && find {1} -maxdepth 1 -type f -name '{2}*{3}' -exec mv -t {0} {{}} +",
                        quoted(bucket), quoted(folder), kind.prefix, kind.extension));
    }
    return secondsSince(start);
}

// From the command to the end of the job: the listing and plan, Tidy, then the moves with the
// progress panel, the history entry, the log lines and the notice.
double timeTidy(AppDelegate& delegate, const std::string& folder) {
    const auto start = Clock::now();
    delegate.process(VTCommand(VTCommand::Verb::tidyFolder, {}, folder, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, Uuid::make(), Date::now()));
    delegate.tidy().tidyWindowController().tidy();
    QEventLoop loop;
    delegate.fileJobs().afterFileJobs([&loop] { loop.quit(); });
    loop.exec();
    return secondsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    // The agent's own allocator limits: its memory is measured as it would be.
    FreedMemory::returnToSystem();
    std::string workParent = defaultWorkParent();
    int count = 100'000;
    int runs = 3;
    parseOptions(argc, argv, {workOption(workParent), countOption("--files", count, 100), runsOption(runs)},
                 "usage: veltrip-bench-smartselect [--work FOLDER] [--files N] [--runs N]");
    const std::string work = makeWorkFolder(workParent, "veltrip-bench-smartselect");
    useScratchHome(work);
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);

    const std::string folder = work + "/mixed";
    makeFolder(folder);
    for (int index = 0; index < count; ++index)
        writeFile(folder + "/" + nameOf(index), std::string(std::size_t(index % 7) * 100, 'x'));
    fmt::print("work folder {}: {} files of {} kinds in one folder, median of {} alternating runs, warm "
               "cache; {}\n\n",
               work, count, std::size(kinds), runs, machineLoad());

    {
        AppDelegate delegate({});
        // Warms the cache and both code paths. Memory counts from before the first command: the
        // growth of that one (no items yet to replace), then the peak of every command after it, which
        // each find the last one's items in the window. find and sort run in processes of their own.
        const std::int64_t atStart = ResidentMemory::read().now;
        PeakGrowth memory;
        timeSmartSelect(delegate, folder);
        memory.firstRoundDone();
        timeFind(folder);
        std::vector<double> ours;
        std::vector<double> reference;
        for (int run = 0; run < runs; ++run) {
            alternate(
                run, [&] { ours.push_back(timeSmartSelect(delegate, folder)); },
                [&] { reference.push_back(timeFind(folder)); });
        }
        memory.print("command", "file", double(count), 1024, 48);
        auto& window = delegate.smartSelect().smartSelectWindowController();
        fmt::print("{:<48} {:>8.3f} s\n", "smartSelect command until the window shows", median(ours));
        fmt::print("{:<48} {:>8.3f} s\n", "find -maxdepth 1 -printf … | sort -V", median(reference));
        const double commandRatio = median(ours) / median(reference);
        fmt::print("{:<48} {:>8.2f}x (goal <= 3){}  ({})\n\n", "ratio", commandRatio,
                   aboveMark(commandRatio, 3), machineLoad());

        // Typing "report-1" one key at a time: each key plans all items again and redraws the rows.
        std::vector<double> keys;
        const QString typed = QStringLiteral("report-1");
        for (int length = 1; length <= typed.size(); ++length) {
            const auto start = Clock::now();
            window.nameField()->setText(typed.left(length));
            drawTable(window.tableView());
            keys.push_back(secondsSince(start));
        }
        const double slowestKey = *std::max_element(keys.begin(), keys.end());
        fmt::print("{:<48} {:>8.1f} ms median, {:.1f} ms slowest (goal <= 100){}\n",
                   "re-plan after a keystroke", median(keys) * 1000, slowestKey * 1000,
                   aboveMark(slowestKey, 0.1));
        fmt::print("matched after typing: {} of {}\n\n", window.plan().matchedCount(),
                   window.plan().rows.size());
        window.nameField()->clear();
        // A closed window hands back what its items took.
        window.closePanel();
        const double afterClose = double(ResidentMemory::read().now - atStart) / 1048576;
        fmt::print("{:<48} {:>+8.1f} MiB (goal <= 15){}\n\n",
                   "memory after the window closes, from the start", afterClose, aboveMark(afterClose, 15));

        // The sides alternate which goes first, each after the disk has written what came before.
        const std::int64_t beforeTidies = ResidentMemory::read().now;
        ours.clear();
        reference.clear();
        for (int run = 0; run < runs; ++run) {
            for (int side = 0; side < 2; ++side) {
                runShell("sync");
                if ((run + side) % 2 == 0)
                    ours.push_back(timeTidy(delegate, folder));
                else
                    reference.push_back(timeFindMove(folder));
                untidy(folder);
            }
        }
        const double ratio = median(ours) / median(reference);
        // As after the last notice's delay: its Undo holds the last tidy's entry until it goes.
        delegate.jobSteps().resultHUDWindowController().close();
        const std::int64_t afterTidies = ResidentMemory::read().now;
        const double resident = double(afterTidies) / 1048576;
        fmt::print("{:<48} {:>8.0f} MiB after {} tidies (goal < 150){}\n", "agent memory", resident, runs,
                   aboveMark(resident, 149.999));
        const double handedBack = double(afterTidies - beforeTidies) / 1048576;
        fmt::print("{:<48} {:>+8.1f} MiB (goal <= 15){}\n", "memory after the tidies, from before them",
                   handedBack, aboveMark(handedBack, 15));
        fmt::print("{:<48} {:>8.3f} s\n", "tidy: command, Tidy and the whole job", median(ours));
        fmt::print("{:<48} {:>8.3f} s\n", "find -name … -exec mv -t BUCKET {} + per bucket",
                   median(reference));
        fmt::print("{:<48} {:>8.2f}x (goal <= 1.0){}  ({})\n", "ratio", ratio, aboveMark(ratio, 1.0),
                   machineLoad());
    }
    if (auto error = FileSystem::remove(work))
        fail("cannot remove " + work + ": " + *error);
    return 0;
}
