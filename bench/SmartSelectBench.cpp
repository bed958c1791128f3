// Times Select Matching and Tidy Folder over one flat folder of mixed files, through the app's own
// handlers (AppDelegate with its real services on the offscreen Qt platform, a home folder of its
// own): the smartSelect command until its window shows the rows, against find's listing sorted by
// version; one re-plan after a keystroke; and the tidy job, against one find … -exec mv per bucket.
// Prints each time and the ratio with its goal.
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/SmartSelect/SmartSelectFeature.h"
#include "Veltrip/SmartSelect/SmartSelectWindowController.h"
#include "Veltrip/Tidy/TidyFeature.h"
#include "Veltrip/Tidy/TidyWindowController.h"

#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripPlatform/FileSystem.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fmt/format.h>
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

void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0)
        fail("cannot create " + path);
}

void writeFile(const std::string& path, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string contents(size, 'x');
    if (fd < 0 || ::write(fd, contents.data(), size) != ssize_t(size))
        fail("cannot write " + path);
    ::close(fd);
}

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

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void runShell(const std::string& command) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("failed: " + command);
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

} // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    std::string workParent = tmp && *tmp ? tmp : "/var/tmp";
    int count = 100'000;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--work" && i + 1 < argc)
            workParent = argv[++i];
        else if (argument == "--files" && i + 1 < argc)
            count = std::max(100, std::atoi(argv[++i]));
        else if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            fail("usage: veltrip-bench-smartselect [--work FOLDER] [--files N] [--runs N]");
    }
    std::string work = workParent + "/veltrip-bench-smartselect-XXXXXX";
    if (!::mkdtemp(work.data()))
        fail("cannot create a folder in " + workParent);
    useScratchHome(work);
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);

    const std::string folder = work + "/mixed";
    makeFolder(folder);
    for (int index = 0; index < count; ++index)
        writeFile(folder + "/" + nameOf(index), std::size_t(index % 7) * 100);
    fmt::print("work folder {}: {} files of {} kinds in one folder, median of {} runs, warm cache\n\n", work,
               count, std::size(kinds), runs);

    {
        AppDelegate delegate({});
        // Warms the cache and both code paths.
        timeSmartSelect(delegate, folder);
        timeFind(folder);
        std::vector<double> ours;
        std::vector<double> reference;
        for (int run = 0; run < runs; ++run) {
            ours.push_back(timeSmartSelect(delegate, folder));
            reference.push_back(timeFind(folder));
        }
        auto& window = delegate.smartSelect().smartSelectWindowController();
        fmt::print("{:<48} {:>8.3f} s\n", "smartSelect command until the window shows", median(ours));
        fmt::print("{:<48} {:>8.3f} s\n", "find -maxdepth 1 -printf … | sort -V", median(reference));
        fmt::print("{:<48} {:>8.2f}x (goal <= 3)\n\n", "ratio", median(ours) / median(reference));

        // Typing "report-1" one key at a time: each key plans all items again and redraws the rows.
        std::vector<double> keys;
        const QString typed = QStringLiteral("report-1");
        for (int length = 1; length <= typed.size(); ++length) {
            const auto start = Clock::now();
            window.nameField()->setText(typed.left(length));
            drawTable(window.tableView());
            keys.push_back(secondsSince(start));
        }
        fmt::print("{:<48} {:>8.1f} ms median, {:.1f} ms slowest (goal <= 100)\n",
                   "re-plan after a keystroke", median(keys) * 1000,
                   *std::max_element(keys.begin(), keys.end()) * 1000);
        fmt::print("matched after typing: {} of {}\n\n", window.plan().matchedCount(),
                   window.plan().rows.size());
        window.nameField()->clear();

        ours.clear();
        reference.clear();
        for (int run = 0; run < runs; ++run) {
            ours.push_back(timeTidy(delegate, folder));
            untidy(folder);
            reference.push_back(timeFindMove(folder));
            untidy(folder);
        }
        fmt::print("{:<48} {:>8.3f} s\n", "tidy: command, Tidy and the whole job", median(ours));
        fmt::print("{:<48} {:>8.3f} s\n", "find -name … -exec mv -t BUCKET {} + per bucket",
                   median(reference));
        fmt::print("{:<48} {:>8.2f}x (goal <= 1.5)\n", "ratio", median(ours) / median(reference));
    }
    if (auto error = FileSystem::remove(work))
        fail("cannot remove " + work + ": " + *error);
    return 0;
}
