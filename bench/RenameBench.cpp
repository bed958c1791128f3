// Times the Batch Rename window over one folder of 10,000 files, half of them JPEG photos: opening it
// to a filled "Photo taken (EXIF)" preview beside `stat` of the same paths, the re-plan and table
// refresh for each keystroke typed into Find, and a rename of every item against a bare renameat2
// loop over the same names. Offscreen, warm cache; prints each time, its ratio and its goal.

// GLib names a member "signals", which Qt defines as a keyword: libvips comes in before any Qt header.
#include <vips/vips.h>

#include "Veltrip/Rename/BatchRenameWindowController.h"

#include "VeltripCore/Rename/BatchRenameExecutor.h"

#include "VeltripPlatform/FileSystem.h"

#include "BenchSupport/AboveMark.h"
#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/NoAlerts.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/Programs.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fmt/format.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

// A small JPEG carrying the date it was taken, made once and copied for every photo.
std::string photoBytes(const std::string& work) {
    if (vips_init("veltrip-bench") != 0)
        fail("libvips does not start");
    VipsImage* black = nullptr;
    VipsImage* image = nullptr;
    if (vips_black(&black, 64, 48, "bands", 3, nullptr) != 0 || vips_cast_uchar(black, &image, nullptr) != 0)
        fail("libvips cannot make a picture");
    vips_image_set_string(image, "exif-ifd2-DateTimeOriginal", "2023:07:04 12:00:00");
    const std::string file = work + "/sample.jpg";
    if (vips_image_write_to_file(image, file.c_str(), nullptr) != 0)
        fail(std::string("libvips cannot save a JPEG: ") + vips_error_buffer());
    g_object_unref(image);
    g_object_unref(black);
    std::string bytes;
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, read);
        std::fclose(in);
    }
    ::unlink(file.c_str());
    if (bytes.empty())
        fail("the sample JPEG is empty");
    return bytes;
}

// `count` files in `folder`: every other one a photo, the rest short text files.
std::vector<std::string> makeFiles(const std::string& folder, int count, const std::string& photo) {
    makeFolder(folder);
    std::vector<std::string> paths;
    for (int index = 0; index < count; ++index) {
        const bool isPhoto = index % 2 == 0;
        paths.push_back(fmt::format("{}/file-{:05}.{}", folder, index, isPhoto ? "jpg" : "txt"));
        writeFile(paths.back(), isPhoto ? photo : fmt::format("note {}\n", index));
    }
    return paths;
}

// Every path in as few stat processes as the system's limit on arguments allows (one up to some
// tens of thousands of paths), as the window reads them all; what stat prints is thrown away. The
// list is written before the clock starts.
double timeStat(const std::string& work, const std::vector<std::string>& paths) {
    const std::string list = work + "/paths";
    std::string names;
    for (const auto& path : paths)
        names.append(path).push_back('\0');
    writeFile(list, names);
    ProgramOptions options;
    options.streams = Streams::errorsShown;
    const double time = seconds([&] { runProgram({"xargs", "-0", "-a", list, "stat"}, options); });
    removeIfThere(list);
    return time;
}

// The table takes its rows and draws what is in view.
void paint(BatchRenameWindowController& window) {
    window.tableView()->viewport()->repaint();
    QCoreApplication::processEvents();
}

double timeOpen(BatchRenameWindowController& window, const std::vector<std::string>& paths) {
    const auto start = Clock::now();
    window.show(paths, std::nullopt);
    window.setMode(BatchRenameWindowController::date);
    paint(window);
    return secondsSince(start);
}

// Turns the event loop until the preview shows the plan of the text as it stands.
void waitForPreview(BatchRenameWindowController& window) {
    while (window.typingPlanPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Typing {
    std::vector<double> keystrokes; // until the window takes the next key
    std::vector<double> previews;   // until the rows show the new names
};

// Each prefix of `typed` in turn, as keystrokes reach the Find field.
void timeKeystrokes(BatchRenameWindowController& window, const std::string& typed, Typing& into) {
    window.setMode(BatchRenameWindowController::find);
    window.findField()->clear();
    // The switch to Find lays out and draws the mode's own fields before the user can type.
    paint(window);
    for (std::size_t length = 1; length <= typed.size(); ++length) {
        const auto start = Clock::now();
        window.findField()->setText(QString::fromStdString(typed.substr(0, length)));
        paint(window);
        into.keystrokes.push_back(secondsSince(start));
        if (window.typingPlanPending()) {
            waitForPreview(window);
            paint(window);
        }
        into.previews.push_back(secondsSince(start));
    }
}

double timeRenameLoop(const std::vector<BatchRename::RenameOp>& operations) {
    const auto start = Clock::now();
    for (const auto& operation : operations)
        if (::renameat2(AT_FDCWD, operation.source.c_str(), AT_FDCWD, operation.destination.c_str(),
                        RENAME_NOREPLACE) != 0)
            fail("renameat2 failed for " + operation.source);
    return secondsSince(start);
}

std::vector<BatchRename::RenameOp> inverse(const std::vector<BatchRename::RenameOp>& operations) {
    std::vector<BatchRename::RenameOp> back;
    for (const auto& operation : operations)
        back.push_back({operation.destination, operation.source});
    return back;
}

} // namespace

int main(int argc, char** argv) {
    std::string workParent = defaultWorkParent();
    int count = 10'000;
    int runs = 5;
    parseOptions(argc, argv, {workOption(workParent), countOption("--files", count, 10), runsOption(runs)},
                 "usage: veltrip-bench-rename [--work FOLDER] [--files N] [--runs N]");
    const std::string work = makeWorkFolder(workParent, "veltrip-bench-rename");
    // The executor writes the app's log, and the window reads the presets: both under a home folder
    // made inside the work folder, never the user's own.
    useScratchHome(work);
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);

    const auto paths = makeFiles(work + "/Photos", count, photoBytes(work));
    fmt::print("work folder {}: {} files in one folder, half of them JPEG photos; median of {} runs, warm "
               "cache\n",
               work, count, runs);

    NoAlerts alerts;
    BatchRenameWindowController window(
        [](const std::vector<BatchRename::RenameOp>& operations) {
            return BatchRenameExecutor::run(operations, BatchRenameExecutor::Disk::real());
        },
        [](const std::vector<std::string>&) {}, alerts);
    if (window.dateSourcePopup()->currentText() != "Photo taken (EXIF)")
        fail("the window does not open on the photo date");

    // Opening to a filled preview, beside stat of the same paths. Warms the cache first.
    timeOpen(window, paths);
    timeStat(work, paths);
    std::vector<double> opens;
    std::vector<double> stats;
    for (int run = 0; run < runs; ++run) {
        opens.push_back(timeOpen(window, paths));
        stats.push_back(timeStat(work, paths));
    }
    const double open = median(opens);
    const double stat = median(stats);
    // The open's goal is a time for up to 10,000 items; above that it is measured by its ratio to stat.
    const std::string openGoal =
        count <= 10'000 ? fmt::format(" (goal <= 0.5 s){}", aboveMark(open, 0.5)) : "";
    fmt::print("{:<46} {:>8.3f} s{}\n", "open to a filled \"Photo taken (EXIF)\" preview", open, openGoal);
    fmt::print("{:<46} {:>8.3f} s ({:.1f}x)\n", "stat of the same paths", stat, open / stat);

    // Typing into Find: every keystroke re-plans and refreshes the table; from 2,000 items on the plan
    // is made off the main thread, and the preview follows when it is ready.
    Typing typing;
    for (int run = 0; run < runs; ++run)
        timeKeystrokes(window, "file-0001", typing);
    auto worst = [](const std::vector<double>& times) {
        return *std::max_element(times.begin(), times.end());
    };
    fmt::print("{:<46} {:>8.1f} ms median, {:.1f} ms worst (goal <= 30 ms){}\n", "a keystroke in Find",
               median(typing.keystrokes) * 1000, worst(typing.keystrokes) * 1000,
               aboveMark(worst(typing.keystrokes), 0.030));
    fmt::print("{:<46} {:>8.1f} ms median, {:.1f} ms worst\n", "its new names in the preview",
               median(typing.previews) * 1000, worst(typing.previews) * 1000);

    // Renaming every item and back, against a bare renameat2 loop over the same names.
    window.findField()->setText("file-");
    window.replacementField()->setText("item-");
    waitForPreview(window);
    if (window.plan().operations.size() != paths.size())
        fail(fmt::format("the plan renames {} of {} items", window.plan().operations.size(), paths.size()));
    const auto operations = window.plan().operations;
    std::vector<double> executor;
    std::vector<double> loop;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const auto reports = BatchRenameExecutor::run(operations, BatchRenameExecutor::Disk::real());
        executor.push_back(secondsSince(start));
        if (std::any_of(reports.begin(), reports.end(), [](const auto& report) { return !report.completed; }))
            fail("the executor left items behind");
        timeRenameLoop(inverse(operations));
        loop.push_back(timeRenameLoop(operations));
        timeRenameLoop(inverse(operations));
    }
    const double run = median(executor);
    const double bare = median(loop);
    fmt::print("{:<46} {:>8.3f} s\n", "rename of every item", run);
    fmt::print("{:<46} {:>8.3f} s\n", "bare renameat2 loop", bare);
    fmt::print("{:<46} {:>8.2f}x (goal <= 1.5){}\n", "ratio rename / loop", run / bare,
               aboveMark(run / bare, 1.5));

    // The whole click, as the user meets it: the rename, the re-read of every item and the new preview.
    const auto start = Clock::now();
    window.executeRename();
    paint(window);
    fmt::print("{:<46} {:>8.3f} s ({})\n", "Rename clicked, to the refreshed preview", secondsSince(start),
               window.statusText().toStdString());

    if (auto error = FileSystem::remove(work))
        fail("cannot remove " + work + ": " + *error);
    return 0;
}
