// Times a refresh of the Compare Folders window, from the click to the plan in its table (both
// snapshots, the plan, the table model; offscreen), against rsync's dry run over the same two flat
// folders, in the same run with a warm cache. Prints each time and the ratio.
#include "Veltrip/CompareSync/CompareSyncWindowController.h"

#include "VeltripCore/CompareSync/CompareSyncSnapshot.h"

#include "VeltripPlatform/AlertPresenter.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <QApplication>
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

// Nothing in the benchmark asks a question.
class NoAlerts final : public AlertPresenter {
public:
    AlertAnswer ask(const Alert&) override { return {}; }
};

void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0)
        fail("cannot create " + path);
}

void writeFile(const std::string& path, std::size_t size, time_t modified) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string contents(size, 'x');
    if (fd < 0 || ::write(fd, contents.data(), size) != ssize_t(size))
        fail("cannot write " + path);
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

// Two flat folders of `count` files each: 1% changed in size, 1% newer in the source, 1% on one
// side only (half in each folder).
void makeFolders(const std::string& source, const std::string& target, int count) {
    makeFolder(source);
    makeFolder(target);
    const time_t base = 1'700'000'000;
    for (int index = 0; index < count; ++index) {
        const std::string name = fmt::format("/file-{:06}.txt", index);
        const int kind = index % 100;
        if (kind != 98)
            writeFile(source + name, 64, kind == 1 ? base + 100 : base);
        if (kind != 99)
            writeFile(target + name, kind == 0 ? 32 : 64, base);
    }
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double timeRsync(const std::string& source, const std::string& target) {
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        const std::string from = source + "/";
        const std::string to = target + "/";
        ::execlp("rsync", "rsync", "-an", "--delete", "--itemize-changes", from.c_str(), to.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("rsync failed (is it installed? make deps)");
    return secondsSince(start);
}

double timeRefresh(CompareSyncWindowController& window, PumpedMainQueue& mainQueue) {
    const auto start = Clock::now();
    window.refresh();
    if (!mainQueue.pumpUntil([&] { return window.comparisonsRunning() == 0; }, std::chrono::minutes(5)))
        fail("the comparison did not finish");
    mainQueue.pump();
    // The table takes the new rows and draws what is in view.
    window.tableView()->viewport()->repaint();
    QCoreApplication::processEvents();
    return secondsSince(start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
            fail("usage: veltrip-bench-compare [--work FOLDER] [--files N] [--runs N]");
    }
    std::string work = workParent + "/veltrip-bench-compare-XXXXXX";
    if (!::mkdtemp(work.data()))
        fail("cannot create a folder in " + workParent);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);

    const std::string source = work + "/source";
    const std::string target = work + "/target";
    makeFolders(source, target, count);
    fmt::print("work folder {}: two flat folders of {} files, median of {} runs, warm cache\n", work, count,
               runs);

    PumpedMainQueue mainQueue;
    NoAlerts alerts;
    {
        CompareSyncWindowController window(
            [] { return std::nullopt; }, [] { return std::nullopt; },
            [](const std::string& folder) { return CompareSync::snapshot(folder); },
            [](const CompareSync::Plan&) { return std::nullopt; }, mainQueue, alerts);
        window.show(source, target, std::nullopt);
        // Warms the cache and both code paths.
        timeRefresh(window, mainQueue);
        timeRsync(source, target);
        std::vector<double> ours;
        std::vector<double> reference;
        for (int run = 0; run < runs; ++run) {
            ours.push_back(timeRefresh(window, mainQueue));
            reference.push_back(timeRsync(source, target));
        }
        const double mine = median(ours);
        const double theirs = median(reference);
        fmt::print("{:<44} {:>8.3f} s\n", "refresh to plan in the window", mine);
        fmt::print("{:<44} {:>8.3f} s\n", "rsync -an --delete --itemize-changes", theirs);
        fmt::print("{:<44} {:>8.2f}x (goal <= 1.0)\n", "ratio window / rsync", mine / theirs);
        fmt::print("rows {}, ready to copy or update {}\n", window.plan().rows.size(),
                   window.plan().executableCount());
    }
    if (auto error = FileSystem::remove(work))
        fail("cannot remove " + work + ": " + *error);
    return 0;
}
