// The agent ended in the middle of a job, as a desktop ends it (SIGTERM at logout) and as nothing can
// catch (kill -9): what was done is in the history and can be undone, what the job left half-made is
// gone after the next start, and no program it started runs on.
#include "AppProcess.h"
#include "TempHome.h"
#include "Waiting.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/FileOps/JobRecordStore.h"
#include "VeltripCore/History/ActivityHistoryStore.h"
#include "VeltripCore/History/UndoExecutor.h"

#include "VeltripPlatform/FileWrite.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>

namespace veltrip {
namespace {

using testing::AppProcess;
using testing::countInLog;
using testing::lastLogLines;
using testing::logged;
using testing::waitForLog;
namespace Waiting = testing::Waiting;
using Outcome = ActivityHistory::Outcome;

// The tests share one course: queue a command, start the agent as a process of its own, wait for a
// sign on disk or in the log that the job is under way, end the agent, and then compare disk, log
// and history. The waits matter, since a signal sent too early would find no job to interrupt.
class InterruptedJobs : public testing::TempHome {
protected:
    std::string trash() const { return path("home/.local/share/Trash"); }

    // Names are numbered from 0 and the paths come back in that order. The size is in bytes, so
    // 5000 files of 1024 bytes make about 5 MB.
    std::vector<std::string> makeFiles(const std::string& folder, int count, std::size_t size = 1) {
        EXPECT_TRUE(FileWrite::makeFolders(folder, 0755).ok);
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(folder + "/file " + std::to_string(i) + ".txt");
            EXPECT_TRUE(FileWrite::atomically(paths.back(), std::string(size, 'x')).ok);
        }
        return paths;
    }

    static void send(VTCommand::Verb verb, std::vector<std::string> paths,
                     std::optional<std::string> target) {
        // The command goes into the queue on disk, so it can be sent before the agent runs. A
        // failed assertion here leaves only this function, not the calling test. The id is the
        // same at every call, so a test that sends several commands needs ids of its own.
        ASSERT_TRUE(CommandIO::enqueueFromExtension(VTCommand(verb, std::move(paths), std::move(target),
                                                              std::nullopt, std::nullopt, std::nullopt,
                                                              std::nullopt, "INTERRUPTED", Date::now()))
                        .ok);
    }

    // Until an entry whose name begins with `prefix` stands in `folder`; its path.
    static std::string waitForEntry(const std::string& folder, const std::string& prefix) {
        // Stays empty if the wait ends without a match, which is why callers check the result for
        // emptiness. With several matches, the first one listed is returned.
        std::string found;
        Waiting::untilInFolder(folder, [&] {
            for (const auto& name : listFolder(folder)) {
                if (name.starts_with(prefix)) {
                    found = folder + "/" + name;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // Loads the file anew at each call, so it shows what the agent has written by then.
    static std::vector<ActivityHistory::Entry> history() {
        return ActivityHistoryStore(ActivityHistoryStore::defaultPath()).load();
    }

    // Uses lstat so that a symbolic link counts as itself, even when its target is gone.
    static bool existsOnDisk(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }

    // Every completed item lies where the entry says and is gone from where it was; every cancelled
    // one is still where it was. Undo then puts every completed one back.
    void expectTrashEntryTellsTheDiskAndUndoes(const std::vector<std::string>& files) {
        const auto entries = history();
        ASSERT_EQ(entries.size(), 1u);
        const auto& entry = entries.front();
        EXPECT_EQ(entry.kind, ActivityHistory::OperationKind::trash);
        ASSERT_EQ(entry.items.size(), files.size());
        // Counted from the entry and then held against the Trash folder and the undo plan, so that
        // all three must agree wherever the job was cut off.
        std::size_t completed = 0;
        for (const auto& item : entry.items) {
            if (item.outcome == Outcome::completed) {
                ++completed;
                ASSERT_TRUE(item.destination) << item.source;
                EXPECT_TRUE(existsOnDisk(*item.destination)) << *item.destination;
                EXPECT_FALSE(existsOnDisk(item.source)) << item.source;
            } else {
                EXPECT_EQ(item.outcome, Outcome::cancelled) << item.source;
                EXPECT_TRUE(existsOnDisk(item.source)) << item.source;
            }
        }
        // Without this, an entry with every item cancelled would pass the loop and leave nothing
        // to undo.
        EXPECT_GT(completed, 0u);
        EXPECT_EQ(listFolder(trash() + "/files").size(), completed);

        const auto plan = ActivityHistory::conservativeUndoPlan(entry, existsOnDisk);
        EXPECT_EQ(plan.size(), completed);
        // The undo runs in the test's own process on the real file system, with a cancel check
        // that always says no.
        const auto undone =
            UndoExecutor::run(plan, FileOpExecutor::FileOps::real(), [] { return false; }, {});
        for (const auto& report : undone)
            EXPECT_EQ(report.outcome, FileOpExecutor::FileOpReport::Outcome::completed) << report.source;
        for (const auto& file : files)
            EXPECT_TRUE(existsOnDisk(file)) << file;
        // Both halves of the Trash must be empty again: a file put back must not leave its info
        // record behind.
        EXPECT_EQ(listFolder(trash() + "/files"), std::vector<std::string>{});
        EXPECT_EQ(listFolder(trash() + "/info"), std::vector<std::string>{});
    }

    void SetUp() override {
        // The base class comes first, since the paths below lie in the temporary home it sets up.
        TempHome::SetUp();
        // Made ahead, so their first entries can be waited for.
        ASSERT_TRUE(FileWrite::makeFolders(trash() + "/files", 0700).ok);
        ASSERT_TRUE(FileWrite::makeFolders(trash() + "/info", 0700).ok);
        ASSERT_TRUE(FileWrite::makeFolders(JobRecordStore::folder(), 0700).ok);
    }
};

TEST_F(InterruptedJobs, SIGTERMDuringAMoveToTrashEndsItAsCancelAndRecordsWhatWasTrashed) {
    // Thousands of files keep the move going long enough for the signal to arrive in its middle.
    // Should some runs get further than others, the checks at the end still hold, as they count
    // what was done.
    const auto files = makeFiles(path("work"), 5000);
    send(VTCommand::Verb::moveToTrash, files, std::nullopt);
    AppProcess app;
    // Waits for the first file in the Trash, so at least one item is completed when the signal
    // comes.
    ASSERT_TRUE(
        Waiting::untilInFolder(trash() + "/files", [&] { return !listFolder(trash() + "/files").empty(); }));
    const int status = app.end(SIGTERM);
    // The agent must leave by its own exit with code 0; a process ended by the signal itself would
    // fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(countInLog("quit: SIGTERM received; the running job ends as its Cancel ends it"), 1);
    EXPECT_EQ(countInLog("quit: file jobs stopped"), 1);
    EXPECT_TRUE(listFolder(JobRecordStore::folder()).empty()) << "the job ended: its record went with it";
    expectTrashEntryTellsTheDiskAndUndoes(files);
}

TEST_F(InterruptedJobs, AMoveToTrashKilledOutrightIsRecordedAtTheNextStart) {
    const auto files = makeFiles(path("work"), 5000);
    send(VTCommand::Verb::moveToTrash, files, std::nullopt);
    {
        // The inner scope ends this process object before the next agent is started on the same
        // home.
        AppProcess app;
        ASSERT_TRUE(Waiting::untilInFolder(trash() + "/files",
                                           [&] { return !listFolder(trash() + "/files").empty(); }));
        app.end(SIGKILL);
    }
    EXPECT_TRUE(history().empty()) << "nothing could be written at the kill";
    // The job's record is all that tells of the move at this point, and the next start makes the
    // history entry from it.
    EXPECT_EQ(listFolder(JobRecordStore::folder()).size(), 1u);
    {
        AppProcess again;
        ASSERT_TRUE(waitForLog("recovery: the trash job "));
    }
    // Exactly one recovery line: the job is recovered once, and nothing else is found to recover.
    EXPECT_EQ(countInLog("recovery: "), 1);
    EXPECT_TRUE(listFolder(JobRecordStore::folder()).empty());
    expectTrashEntryTellsTheDiskAndUndoes(files);
}

// The copy's hidden folder, half filled at the kill, is removed at the next start and said so; the
// history tells the copy was not done.
TEST_F(InterruptedJobs, ACopyKilledOutrightLeavesNoTemporaryItemAfterTheNextStart) {
    makeFiles(path("src/Photos"), 5000, 1024);
    ASSERT_TRUE(FileWrite::makeFolders(path("dest"), 0755).ok);
    send(VTCommand::Verb::copyToFavorite, {path("src/Photos")}, path("dest"));
    {
        AppProcess app;
        // The hidden folder's appearance shows that the copy has begun but not yet taken its final
        // name.
        ASSERT_FALSE(waitForEntry(path("dest"), ".veltrip-copy-").empty());
        app.end(SIGKILL);
    }
    ASSERT_FALSE(waitForEntry(path("dest"), ".veltrip-copy-").empty()) << "the kill leaves it";
    {
        AppProcess again;
        ASSERT_TRUE(waitForLog("recovery: the copy job "));
    }
    // Empty means two things: the temporary folder is gone, and no partial Photos stands in its
    // place.
    EXPECT_EQ(listFolder(path("dest")), std::vector<std::string>{});
    EXPECT_EQ(countInLog("removed 1 temporary item(s)"), 1);
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    // The folder was sent as one path, so it makes one item, however many files it holds.
    ASSERT_EQ(entries.front().items.size(), 1u);
    EXPECT_EQ(entries.front().items.front().outcome, Outcome::cancelled);
    EXPECT_EQ(listFolder(path("src/Photos")).size(), 5000u);
}

// zip runs in a session of its own; it still ends with the agent, and its hidden work folder goes at
// the next start.
TEST_F(InterruptedJobs, CompressKilledOutrightStopsZipAndLeavesNoWorkFolder) {
    ASSERT_TRUE(FileWrite::makeFolders(path("src"), 0755).ok);
    // A fixed seed gives the same bytes in each run. Random data hardly compresses, so zip has
    // real work to do on all 64 << 20 = 67,108,864 bytes and is still busy at the kill.
    std::mt19937_64 random(40);
    std::string noise(64 << 20, '\0');
    // Fills eight bytes a round; the size is a multiple of eight, so no tail is left as zeros.
    for (std::size_t i = 0; i + 8 <= noise.size(); i += 8) {
        const auto value = random();
        std::memcpy(noise.data() + i, &value, 8);
    }
    ASSERT_TRUE(FileWrite::atomically(path("src/noise.bin"), noise).ok);
    send(VTCommand::Verb::archiveCompress, {path("src/noise.bin")}, std::nullopt);
    // Declared outside the block because it is needed after the agent is gone.
    pid_t zip = -1;
    {
        AppProcess app;
        const std::string work = waitForEntry(path("src"), ".kw-zip-");
        ASSERT_FALSE(work.empty());
        // zip's own temporary file in the work folder: zip is running.
        ASSERT_FALSE(waitForEntry(work, "zi").empty());
        // The process is looked up while the agent still lives, so that its end can be followed by
        // its id afterwards.
        const auto running = Waiting::processesRunning("/usr/bin/zip", ".kw-zip-", path("src"));
        ASSERT_EQ(running.size(), 1u);
        zip = running.front();
        app.end(SIGKILL);
    }
    // Waits first, as zip may outlast the agent by a moment; only then is the list of processes
    // expected to be empty.
    EXPECT_TRUE(Waiting::forProcessEnd(zip));
    EXPECT_TRUE(Waiting::processesRunning("/usr/bin/zip", ".kw-zip-", path("src")).empty());
    {
        AppProcess again;
        ASSERT_TRUE(waitForLog("recovery: the compress job "));
    }
    // Only the source is left: no work folder, and no unfinished archive beside it.
    EXPECT_EQ(listFolder(path("src")), std::vector<std::string>{"noise.bin"});
    EXPECT_EQ(countInLog("removed 1 temporary item(s)"), 1);
    EXPECT_TRUE(history().empty()) << "compressing records no history";
}

// Commands the agent took in while a long copy ran, and had not started, outlive a kill: at the next
// start the copy is recovered and each of them runs once, in the order they were sent.
TEST_F(InterruptedJobs, CommandsTakenInButNotStartedRunOnceInOrderAfterAKill) {
    // Twice as many files as in the other tests, since five more commands have to be taken in
    // while this copy runs.
    makeFiles(path("src/Photos"), 10000, 1024);
    ASSERT_TRUE(FileWrite::makeFolders(path("out"), 0755).ok);
    ASSERT_TRUE(FileWrite::makeFolders(path("dest"), 0755).ok);
    const Date sent = Date::now();
    // Each command gets an id of its own and a date set apart by whole seconds, so their order
    // does not hang on how fast the loop queues them. BIG is at 0, and WAITING-0 to WAITING-4 are
    // at 1 to 5.
    const auto queue = [&](const std::string& id, double after, const std::string& source,
                           const std::string& target) {
        ASSERT_TRUE(
            CommandIO::enqueueFromExtension(VTCommand(VTCommand::Verb::copyToFavorite, {source}, target,
                                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                      id, Date{sent.secondsSince2001 + after}))
                .ok);
    };
    queue("BIG", 0, path("src/Photos"), path("dest"));
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        const std::string source = path("small/waiting " + std::to_string(i) + ".txt");
        ASSERT_TRUE(FileWrite::makeFolders(path("small"), 0755).ok);
        ASSERT_TRUE(FileWrite::atomically(source, std::to_string(i)).ok);
        queue("WAITING-" + std::to_string(i), 1 + i, source, path("out"));
        // Written as the log writes a completed copy, so the two lists can be compared directly
        // further down.
        expected.push_back(source + " -> " + path("out/waiting " + std::to_string(i) + ".txt"));
    }
    {
        AppProcess app;
        ASSERT_FALSE(waitForEntry(path("dest"), ".veltrip-copy-").empty());
        // Six are BIG and the five waiting ones. Killing sooner could leave some in the queue
        // untouched, which would not test those already taken in.
        ASSERT_TRUE(waitForLog("RECV verb=copyToFavorite", 6)) << lastLogLines();
        app.end(SIGKILL);
    }
    ASSERT_TRUE(listFolder(path("out")).empty()) << "the kill came while the first copy ran";
    const std::string folder = *SharedPaths::appGroupQueueDir();
    EXPECT_EQ(listFolder(folder).size(), 5u) << "the five are still on the disk, out of the queue's way";
    {
        AppProcess again;
        // Five, not six: the interrupted copy is recorded as cancelled and is not run again.
        ASSERT_TRUE(waitForLog("KW_OP copy DONE", 5)) << lastLogLines();
        ASSERT_TRUE(waitForLog("recovery: the copy job "));
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(logged("queue: copyToFavorite WAITING-" + std::to_string(i) +
                           " was taken in before the agent ended and not started; queued again"));
    // Each ran once, in the order sent: one copy of each file, none kept beside a second.
    std::vector<std::string> ran;
    // The log covers both starts, so a small copy that ran twice or out of turn would show up in
    // this list.
    for (const auto& message : testing::logMessages()) {
        if (message.starts_with("KW_OP copy completed "))
            ran.push_back(message.substr(std::string("KW_OP copy completed ").size()));
    }
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(listFolder(path("out")).size(), 5u);
    // Five commands at each of two starts make ten. The target in the line leaves out BIG, which
    // went to another folder.
    EXPECT_EQ(countInLog("RECV verb=copyToFavorite target=" + path("out")), 10)
        << "taken in once by each start";
    EXPECT_TRUE(listFolder(folder).empty());
    const auto entries = history();
    // Five small copies and the recovered one; the recovered one stands last in the list.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries.back().items.front().outcome, Outcome::cancelled) << "the copy cut short";
}

TEST_F(InterruptedJobs, AQueueFolderOthersMayWriteInIsMadePrivateAtTheNextStart) {
    const std::string queue = *SharedPaths::appGroupQueueDir();
    ASSERT_TRUE(FileWrite::makeFolders(queue, 0700).ok);
    // The mode given when a folder is made is cut down by the umask, so chmod is needed to get
    // exactly 0777.
    ASSERT_EQ(::chmod(queue.c_str(), 0777), 0);
    AppProcess app;
    ASSERT_TRUE(
        waitForLog("queue: the folder " + queue + " was writable by others (mode 0777), set to 0700"));
    struct stat info {};
    ASSERT_EQ(::stat(queue.c_str(), &info), 0);
    // The mask drops the file type and keeps the special bits, so a leftover setgid or sticky bit
    // would fail the check too.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

} // namespace
} // namespace veltrip
