/*
 * Runs file jobs against an in-memory disk and checks three things together: the report for each
 * source, the calls that reached the disk, and the progress that was heard. A move or copy first
 * sorts out sources that cannot be done, then asks about conflicts, then plans, and only then
 * touches items one by one; trash and delete go straight to the items. Cancelling is polled
 * between these steps. The LiveByteWatch tests cover the worker thread that measures a long item
 * while it is copied. They use promises and condition variables to put the threads in a known
 * order, with 20 seconds as the limit for a wait.
 */
#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripCore/FileOps/LiveByteWatch.h"

#include "Fakes/FakeFileSystem.h"
#include "Fakes/FileOpPrinting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace veltrip {
namespace {

using namespace FileOpExecutor;
using Outcome = FileOpReport::Outcome;
using Phase = Progress::Phase;
using Resolutions = std::map<std::string, ConflictResolution>;
using testing::FakeFileSystem;

// Collects progress from any thread.
class ProgressLog {
public:
    // The returned function refers to this log, so the log must outlive the job it listens to.
    // Live byte reports come from another thread, hence the lock.
    ProgressListener listener() {
        return [this](const Progress& progress) {
            std::lock_guard guard(mutex_);
            reports_.push_back(progress);
            changed_.notify_all();
        };
    }
    std::vector<Progress> reports() const {
        std::lock_guard guard(mutex_);
        return reports_;
    }
    // Returns whether the condition held within 20 seconds. The condition runs with the mutex
    // held, so it must look at the list it is given; calling reports() from it would lock the same
    // mutex again.
    bool waitFor(const std::function<bool(const std::vector<Progress>&)>& condition) {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return condition(reports_); });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Progress> reports_;
};

// Builds an expected record. The byte counts and the paths default to none, as in reports that
// know no sizes or name no current item.
Progress progress(Phase phase, int done, int total, std::optional<std::int64_t> doneBytes = std::nullopt,
                  std::optional<std::int64_t> totalBytes = std::nullopt,
                  std::optional<std::string> source = std::nullopt,
                  std::optional<std::string> destination = std::nullopt) {
    return {phase, done, total, doneBytes, totalBytes, std::move(source), std::move(destination)};
}

const ShouldCancel never = [] { return false; };
// An empty map is an answer that decides nothing, so the job asks again. It differs from no answer
// at all, which cancels the job.
const ResolveConflicts answerNothing = [](const std::vector<std::string>&) { return Resolutions{}; };

// Decides exactly the sources it is asked about, so the first question is also the last.
ResolveConflicts answerAll(ConflictResolution resolution) {
    return [resolution](const std::vector<std::string>& undecided) {
        Resolutions out;
        for (const auto& source : undecided)
            out[source] = resolution;
        return std::optional(out);
    };
}

// Even a batch without items goes through its phases, so a listener always hears the end of this
// job. There is no conflict, and the question is not put.
TEST(FileOpExecutor, EmptyBatchReportsPreparingRunningFinished) {
    FakeFileSystem disk;
    ProgressLog log;
    int asked = 0;
    auto reports = run(
        FileOpKind::copy, {}, "/d",
        [&](const std::vector<std::string>&) {
            ++asked;
            return std::optional(Resolutions{});
        },
        disk.ops(), never, log.listener());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(log.reports(),
              (std::vector<Progress>{progress(Phase::preparing, 0, 0), progress(Phase::running, 0, 0),
                                     progress(Phase::finished, 0, 0)}));
}

// Sizes are summed before the first item, so the total is 400 from the first running report on. A
// running report comes before each item and names it; the one after the last item names none. The
// preparing report carries no bytes because nothing has been measured yet.
TEST(FileOpExecutor, ReportsEveryStepOfABatchWithSizes) {
    FakeFileSystem disk;
    disk.add("/x/a", 100);
    disk.add("/x/b", 300);
    disk.add("/d");
    ProgressLog log;
    auto reports =
        run(FileOpKind::move, {"/x/a", "/x/b"}, "/d", answerNothing, disk.ops(), never, log.listener());
    EXPECT_EQ(reports, (std::vector<FileOpReport>{{"/x/a", "/d/a", Outcome::completed, std::nullopt},
                                                  {"/x/b", "/d/b", Outcome::completed, std::nullopt}}));
    EXPECT_EQ(log.reports(), (std::vector<Progress>{
                                 progress(Phase::preparing, 0, 2),
                                 progress(Phase::running, 0, 2, 0, 400, "/x/a", "/d/a"),
                                 progress(Phase::running, 1, 2, 100, 400, "/x/b", "/d/b"),
                                 progress(Phase::running, 2, 2, 400, 400),
                                 progress(Phase::finished, 2, 2, 400, 400),
                             }));
    EXPECT_EQ(disk.calls(), (std::vector<std::string>{"move /x/a -> /d/a", "move /x/b -> /d/b"}));
}

// The size -1 stands for an item that cannot be measured here, and no report then carries byte
// counts. The third report has one of one items done, so its fraction is 1.0 from the items alone.
TEST(FileOpExecutor, WithoutSizesProgressCountsItems) {
    FakeFileSystem disk;
    disk.add("/x/a", -1);
    ProgressLog log;
    run(FileOpKind::copy, {"/x/a"}, "/d", answerNothing, disk.ops(), never, log.listener());
    auto reports = log.reports();
    ASSERT_EQ(reports.size(), 4u);
    for (const auto& report : reports) {
        EXPECT_FALSE(report.completedBytes);
        EXPECT_FALSE(report.totalBytes);
    }
    EXPECT_EQ(reports[2].fractionDone(), 1.0);
}

// These outcomes follow from the paths and the source's presence, so neither the user nor the disk
// is troubled. The root cannot go anywhere, as each folder lies inside it. The move of /a/x to /a/
// shows that a trailing slash does not hide that the item is already there. None of the reports
// names a destination.
TEST(FileOpExecutor, PreChecksDecideWithoutAsking) {
    struct Case {
        FileOpKind kind;
        std::string source, destDir;
        Outcome outcome;
    };
    const Case cases[] = {
        {FileOpKind::move, "/a/b", "/a/b/c", Outcome::rejectedIntoSelf},
        {FileOpKind::copy, "/a/b", "/a/b/c", Outcome::rejectedIntoSelf},
        {FileOpKind::copy, "/", "/tmp", Outcome::rejectedIntoSelf},
        {FileOpKind::move, "/a/x", "/a/", Outcome::skippedNoOp},
        {FileOpKind::move, "/gone", "/a", Outcome::missingSource},
    };
    for (const auto& c : cases) {
        FakeFileSystem disk;
        disk.add("/a/b/c");
        disk.add("/a/x");
        disk.add("/tmp");
        bool asked = false;
        auto reports = run(c.kind, {c.source}, c.destDir,
                           [&](const std::vector<std::string>&) {
                               asked = true;
                               return std::optional(Resolutions{});
                           },
                           disk.ops(), never, {});
        EXPECT_EQ(reports, (std::vector<FileOpReport>{{c.source, std::nullopt, c.outcome, std::nullopt}}))
            << c.source << " " << c.destDir;
        EXPECT_FALSE(asked);
        EXPECT_TRUE(disk.calls().empty());
    }
}

// Compared as plain text, /home/link/c does not lie below /a/b. Only after the link is resolved
// does it become /a/b/c, so the check has to use resolved paths.
TEST(FileOpExecutor, IntoSelfThroughASymbolicLinkIsRejected) {
    FakeFileSystem disk;
    disk.add("/a/b/c");
    disk.add("/home/link/c");
    disk.addLink("/home/link", "/a/b");
    auto reports = run(FileOpKind::copy, {"/a/b"}, "/home/link/c", answerNothing, disk.ops(), never, {});
    EXPECT_EQ(reports.front().outcome, Outcome::rejectedIntoSelf);
    EXPECT_TRUE(disk.calls().empty());
}

// Copying into the item's own folder makes the source its own conflict. Keeping both gives a
// second item, but a replace must do nothing: trashing the target first would throw away the only
// copy of the source.
TEST(FileOpExecutor, CopyIntoItsOwnFolderKeepsBothOrSkipsItself) {
    for (auto [resolution, expected] :
         {std::pair{ConflictResolution::keepBoth,
                    FileOpReport{"/a/x", "/a/x 2", Outcome::completed, std::nullopt}},
          std::pair{ConflictResolution::replace,
                    FileOpReport{"/a/x", "/a/x", Outcome::skippedSelf, std::nullopt}}}) {
        FakeFileSystem disk;
        disk.add("/a/x");
        auto reports = run(FileOpKind::copy, {"/a/x"}, "/a", answerAll(resolution), disk.ops(), never, {});
        EXPECT_EQ(reports, std::vector<FileOpReport>{expected});
        // rfind with position 0 tests only whether the call begins with the word trash.
        for (const auto& call : disk.calls())
            EXPECT_EQ(call.rfind("trash", 0), std::string::npos) << call;
    }
}

// A batch of a hundred thousand items: the disk is asked about each target once when nothing stands
// in the way, and again by the plan only after a question, which takes its time. Only a target that
// stood there may be the source itself.
TEST(FileOpExecutor, TheDiskIsAskedAboutAFreeTargetOnceAndAboutTheSameFileOnlyBeforeAReplace) {
    struct Case {
        const char* name;
        std::vector<std::string> present;
        ConflictResolution answer;
        std::vector<std::string> asked;
        int sameFileAsked;
        std::vector<std::string> destinations;
    };
    // Each list begins with the two sources and the two targets. A batch with nothing in the way
    // stops there, at four lookups. A conflict on /d/a adds four more for a replace and six when
    // both are kept, one of them for the free name /d/a 2. The lists are compared in order, so a
    // changed lookup order fails too.
    const Case cases[] = {
        {"nothing in the way",
         {},
         ConflictResolution::keepBoth,
         {"/s/a", "/s/b", "/d/a", "/d/b"},
         0,
         {"/d/a", "/d/b"}},
        {"kept beside what stood there",
         {"/d/a"},
         ConflictResolution::keepBoth,
         {"/s/a", "/s/b", "/d/a", "/d/b", "/d/a", "/d/b", "/d/a", "/d/a", "/d/a 2", "/d/b"},
         0,
         {"/d/a 2", "/d/b"}},
        {"replacing what stood there",
         {"/d/a"},
         ConflictResolution::replace,
         {"/s/a", "/s/b", "/d/a", "/d/b", "/d/a", "/d/b", "/d/a", "/d/b"},
         1,
         {"/d/a", "/d/b"}},
    };
    for (const auto& c : cases) {
        FakeFileSystem disk;
        disk.add("/s/a");
        disk.add("/s/b");
        for (const auto& path : c.present)
            disk.add(path);
        std::vector<std::string> asked;
        int sameFileAsked = 0;
        auto ops = disk.ops();
        // The capture copies the fake's own function before the member is overwritten; calling
        // ops.exists inside would call this wrapper again without end.
        ops.exists = [&asked, exists = ops.exists](const std::string& path) {
            asked.push_back(path);
            return exists(path);
        };
        ops.isSameFile = [&sameFileAsked, same = ops.isSameFile](const std::string& a, const std::string& b) {
            ++sameFileAsked;
            return same(a, b);
        };
        // No progress listener is passed, so sizes are not measured and the sources are looked up
        // through exists.
        const auto reports =
            run(FileOpKind::move, {"/s/a", "/s/b"}, "/d", answerAll(c.answer), ops, never, {});
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(sameFileAsked, c.sameFileAsked) << c.name;
        ASSERT_EQ(reports.size(), 2u) << c.name;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].outcome, Outcome::completed) << c.name;
            EXPECT_EQ(reports[i].destination, c.destinations[i]) << c.name;
        }
    }
}

// The second mention is not a conflict with the first and starts no second copy; it repeats the
// finished report so that the reports still match the sources given. The preparing report counts
// both mentions.
TEST(FileOpExecutor, ARepeatedSourceIsDoneOnceAndReportedTwice) {
    FakeFileSystem disk;
    disk.add("/x/a", 10);
    ProgressLog log;
    auto reports =
        run(FileOpKind::copy, {"/x/a", "/x/a"}, "/d", answerNothing, disk.ops(), never, log.listener());
    FileOpReport done{"/x/a", "/d/a", Outcome::completed, std::nullopt};
    EXPECT_EQ(reports, (std::vector<FileOpReport>{done, done}));
    EXPECT_EQ(disk.calls(), std::vector<std::string>{"copy /x/a -> /d/a"});
    EXPECT_EQ(log.reports().front(), progress(Phase::preparing, 0, 2));
}

// Answers that decide nothing must not keep the job asking for ever. After the third question the
// rest is kept beside what stands there, the choice that overwrites nothing.
TEST(FileOpExecutor, AsksAtMostThreeTimesAndKeepsBothWhatStaysUndecided) {
    FakeFileSystem disk;
    for (auto path : {"/x/a", "/x/b", "/d/a", "/d/b"})
        disk.add(path);
    std::vector<std::vector<std::string>> questions;
    auto reports = run(FileOpKind::copy, {"/x/a", "/x/b"}, "/d",
                       [&](const std::vector<std::string>& undecided) {
                           questions.push_back(undecided);
                           return std::optional(Resolutions{});
                       },
                       disk.ops(), never, {});
    EXPECT_EQ(questions.size(), 3u);
    for (const auto& question : questions)
        EXPECT_EQ(question, (std::vector<std::string>{"/x/a", "/x/b"}));
    EXPECT_EQ(reports, (std::vector<FileOpReport>{{"/x/a", "/d/a 2", Outcome::completed, std::nullopt},
                                                  {"/x/b", "/d/b 2", Outcome::completed, std::nullopt}}));
}

// Answers are kept from round to round: /x/a is settled by the first one, so the second question
// holds /x/b alone.
TEST(FileOpExecutor, LaterRoundsAskOnlyWhatIsLeft) {
    FakeFileSystem disk;
    for (auto path : {"/x/a", "/x/b", "/d/a", "/d/b"})
        disk.add(path);
    std::vector<std::vector<std::string>> questions;
    auto reports = run(FileOpKind::copy, {"/x/a", "/x/b"}, "/d",
                       [&](const std::vector<std::string>& undecided) {
                           questions.push_back(undecided);
                           Resolutions answer;
                           // The question has already been added to the list, so a size of 1 means
                           // the first round.
                           answer[undecided.front()] =
                               questions.size() == 1 ? ConflictResolution::skip : ConflictResolution::replace;
                           return std::optional(answer);
                       },
                       disk.ops(), never, {});
    EXPECT_EQ(questions, (std::vector<std::vector<std::string>>{{"/x/a", "/x/b"}, {"/x/b"}}));
    EXPECT_EQ(reports, (std::vector<FileOpReport>{{"/x/a", "/d/a", Outcome::skippedByUser, std::nullopt},
                                                  {"/x/b", "/d/b", Outcome::completed, std::nullopt}}));
    // A replace clears the target before it copies. The skipped item leaves no call.
    EXPECT_EQ(disk.calls(), (std::vector<std::string>{"trash /d/b", "copy /x/b -> /d/b"}));
}

// Closing the question cancels the whole job, including /x/b, which had no conflict. The missing
// source keeps its own outcome, as it could not have been done anyway.
TEST(FileOpExecutor, NoAnswerCancelsEveryCandidateAndTouchesNothing) {
    FakeFileSystem disk;
    for (auto path : {"/x/a", "/x/b", "/d/a"})
        disk.add(path, 5);
    ProgressLog log;
    auto reports = run(
        FileOpKind::move, {"/x/a", "/gone", "/x/b"}, "/d",
        [](const std::vector<std::string>&) { return std::optional<Resolutions>(); }, disk.ops(), never,
        log.listener());
    EXPECT_EQ(reports,
              (std::vector<FileOpReport>{{"/x/a", std::nullopt, Outcome::cancelled, std::nullopt},
                                         {"/gone", std::nullopt, Outcome::missingSource, std::nullopt},
                                         {"/x/b", std::nullopt, Outcome::cancelled, std::nullopt}}));
    EXPECT_TRUE(disk.calls().empty());
    // No running phase is reported. The total falls from 3 to 2 because the missing source is no
    // longer counted, and the two items of 5 bytes make the total of 10.
    EXPECT_EQ(log.reports(), (std::vector<Progress>{progress(Phase::preparing, 0, 3),
                                                    progress(Phase::finished, 0, 2, 0, 10)}));
}

// Cancelling is polled before the conflict question, so a user who has already stopped the job is
// not asked about /d/a.
TEST(FileOpExecutor, CancelledFromTheStartAsksNothing) {
    FakeFileSystem disk;
    disk.add("/x/a");
    disk.add("/d/a");
    bool asked = false;
    auto reports = run(
        FileOpKind::copy, {"/x/a"}, "/d",
        [&](const std::vector<std::string>&) {
            asked = true;
            return std::optional(Resolutions{});
        },
        disk.ops(), [] { return true; }, {});
    EXPECT_FALSE(asked);
    EXPECT_EQ(reports, (std::vector<FileOpReport>{{"/x/a", std::nullopt, Outcome::cancelled, std::nullopt}}));
    EXPECT_TRUE(disk.calls().empty());
}

// An item is never cut off halfway: /x/a is complete before the cancel is noticed. The cancelled
// items still name a destination because the plan had been made; in a job cancelled before
// planning they name none.
TEST(FileOpExecutor, CancellingBetweenItemsFinishesTheItemUnderWay) {
    FakeFileSystem disk;
    for (auto path : {"/x/a", "/x/b", "/x/c"})
        disk.add(path, 10);
    ProgressLog log;
    int polls = 0;
    // Polled once before the conflicts, then before each item: the third poll comes before "/x/b".
    auto reports = run(
        FileOpKind::copy, {"/x/a", "/x/b", "/x/c"}, "/d", answerNothing, disk.ops(),
        [&] { return ++polls == 3; }, log.listener());
    EXPECT_EQ(reports, (std::vector<FileOpReport>{{"/x/a", "/d/a", Outcome::completed, std::nullopt},
                                                  {"/x/b", "/d/b", Outcome::cancelled, std::nullopt},
                                                  {"/x/c", "/d/c", Outcome::cancelled, std::nullopt}}));
    EXPECT_EQ(disk.calls(), std::vector<std::string>{"copy /x/a -> /d/a"});
    auto reported = log.reports();
    ASSERT_EQ(reported.size(), 5u);
    // The three earlier reports are preparing, running before /x/a and running before /x/b.
    // Cancelling and finished then both stand at one item and 10 of 30 bytes, so progress does not
    // jump to the end.
    EXPECT_EQ(reported[3], progress(Phase::cancelling, 1, 3, 10, 30));
    EXPECT_EQ(reported[4], progress(Phase::finished, 1, 3, 10, 30));
}

// The job's record is written from the plan: it must come before the first item is touched, and
// only when there is something to do.
TEST(FileOpExecutor, ThePlanIsHeardOnceBeforeAnyItemIsTouched) {
    FakeFileSystem disk;
    for (auto path : {"/x/a", "/x/b", "/d/b"})
        disk.add(path);
    int heardTimes = 0;
    std::vector<FileOp::PlannedOp> heard;
    std::vector<std::string> touchedBeforeHearing;
    // Copies the disk's calls at the moment the plan arrives, so that any item touched earlier
    // would show up here.
    const PlanListener listener = [&](const std::vector<FileOp::PlannedOp>& plan) {
        ++heardTimes;
        heard = plan;
        touchedBeforeHearing = disk.calls();
    };
    run(FileOpKind::move, {"/x/a", "/x/b", "/x/missing"}, "/d", answerAll(ConflictResolution::keepBoth),
        disk.ops(), never, {}, listener);
    EXPECT_EQ(heardTimes, 1);
    // The plan holds final names, with /d/b 2 already chosen, and leaves out the missing source.
    EXPECT_EQ(heard, (std::vector<FileOp::PlannedOp>{{"/x/a", "/d/a", FileOp::PlannedOp::Action::place},
                                                     {"/x/b", "/d/b 2", FileOp::PlannedOp::Action::place}}));
    EXPECT_TRUE(touchedBeforeHearing.empty());
    EXPECT_EQ(disk.calls().size(), 2u);

    // Two jobs that end before planning: one has only a missing source. The other copies /d/a, put
    // there by the first job, into its own folder, and its question gets no answer.
    run(FileOpKind::copy, {"/x/missing"}, "/d", answerNothing, disk.ops(), never, {}, listener);
    run(
        FileOpKind::copy, {"/d/a"}, "/d", [](const std::vector<std::string>&) { return std::nullopt; },
        disk.ops(), never, {}, listener);
    EXPECT_EQ(heardTimes, 1) << "no plan, nothing to hear";
}

// A failure concerns only its own item, so /x/c is still copied. The two failures differ in stage:
// /x/a fails in the copy itself, /x/b already when its target should be trashed.
TEST(FileOpExecutor, FailuresBecomeReportsAndTheBatchGoesOn) {
    FakeFileSystem disk;
    for (auto path : {"/x/a", "/x/b", "/x/c", "/d/b"})
        disk.add(path);
    disk.failNext("copy", "/x/a", "Permission denied");
    disk.failNext("trash", "/d/b", "Trash is full");
    auto reports = run(FileOpKind::copy, {"/x/a", "/x/b", "/x/c"}, "/d",
                       answerAll(ConflictResolution::replace), disk.ops(), never, {});
    EXPECT_EQ(reports, (std::vector<FileOpReport>{{"/x/a", "/d/a", Outcome::failed, "Permission denied"},
                                                  {"/x/b", "/d/b", Outcome::failed, "Trash is full"},
                                                  {"/x/c", "/d/c", Outcome::completed, std::nullopt}}));
    // A failed trash leaves the source alone.
    EXPECT_EQ(disk.calls(),
              (std::vector<std::string>{"copy /x/a -> /d/a", "trash /d/b", "copy /x/c -> /d/c"}));
    EXPECT_TRUE(disk.has("/x/b"));
    EXPECT_TRUE(disk.has("/d/b"));
}

// Replacing /q/a would trash /q/a/f, which this job still has to move. The first item is refused
// before it touches the disk, the second goes through, and both /p/a/f and the rest of /q/a stay.
TEST(FileOpExecutor, ReplaceNeverTrashesASourceStillToBeDone) {
    FakeFileSystem disk;
    disk.add("/p/a/f"); // replaces /q/a …
    disk.add("/q/a/f"); // … which holds this later source
    disk.add("/q/a/g");
    auto reports = run(FileOpKind::move, {"/p/a", "/q/a/f"}, "/q", answerAll(ConflictResolution::replace),
                       disk.ops(), never, {});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].outcome, Outcome::failed);
    EXPECT_EQ(reports[0].error,
              "The item to replace is or holds another item of this job that has not been done yet");
    EXPECT_EQ(reports[1], (FileOpReport{"/q/a/f", "/q/f", Outcome::completed, std::nullopt}));
    EXPECT_EQ(disk.calls(), std::vector<std::string>{"move /q/a/f -> /q/f"});
    EXPECT_TRUE(disk.has("/p/a/f"));
    EXPECT_TRUE(disk.has("/q/a/g"));
}

// The same overlap with the sources in the other order. Once /q/a/f has moved out to /q/f, the
// folder /q/a holds nothing the job still needs, so it may be replaced.
TEST(FileOpExecutor, ReplaceMayTrashWhatHeldASourceAlreadyDone) {
    FakeFileSystem disk;
    disk.add("/q/a/f");
    disk.add("/p/a");
    auto reports = run(FileOpKind::move, {"/q/a/f", "/p/a"}, "/q", answerAll(ConflictResolution::replace),
                       disk.ops(), never, {});
    EXPECT_EQ(reports, (std::vector<FileOpReport>{{"/q/a/f", "/q/f", Outcome::completed, std::nullopt},
                                                  {"/p/a", "/q/a", Outcome::completed, std::nullopt}}));
}

// The destination names what already stood in /d, so the caller can still point to an item there
// although nothing was moved.
TEST(FileOpExecutor, ASkippedItemReportsTheItemThatStayed) {
    FakeFileSystem disk;
    disk.add("/x/a");
    disk.add("/d/a");
    auto reports =
        run(FileOpKind::move, {"/x/a"}, "/d", answerAll(ConflictResolution::skip), disk.ops(), never, {});
    EXPECT_EQ(reports, (std::vector<FileOpReport>{{"/x/a", "/d/a", Outcome::skippedByUser, std::nullopt}}));
    EXPECT_TRUE(disk.calls().empty());
}

// The first measurement comes only after a delay, and this copy ends before it. That leaves the
// four reports a single item gives without live counts.
TEST(FileOpExecutor, AQuickItemGetsNoLiveReport) {
    FakeFileSystem disk;
    disk.add("/x/a", 1000);
    // Atomic because measurements run on the watch's worker thread.
    std::atomic<int> destinationReads = 0;
    disk.measureDestination = [&](const std::string& path) -> std::optional<std::int64_t> {
        if (path == "/d/a")
            ++destinationReads;
        return std::nullopt;
    };
    ProgressLog log;
    run(FileOpKind::copy, {"/x/a"}, "/d", answerNothing, disk.ops(), never, log.listener());
    EXPECT_EQ(destinationReads, 0);
    EXPECT_EQ(log.reports().size(), 4u);
}

TEST(FileOpExecutor, LiveByteCountsOfALongItemStayWithinItsSize) {
    FakeFileSystem disk;
    disk.add("/x/a", 500);
    disk.add("/x/big", 1000);
    std::mutex mutex;
    // The second value is larger than the item's 1000 bytes, to show that the count is held at the
    // item's size.
    std::vector<std::int64_t> measurements = {300, 1200};
    disk.measureDestination = [&](const std::string& path) -> std::optional<std::int64_t> {
        std::lock_guard guard(mutex);
        // Once both values are used up, the measurement gives none and no further live report
        // follows, which keeps their number at two.
        if (path != "/d/big" || measurements.empty())
            return std::nullopt;
        auto next = measurements.front();
        measurements.erase(measurements.begin());
        return next;
    };
    ProgressLog log;
    auto liveReports = [](const std::vector<Progress>& reports) {
        std::vector<Progress> live;
        for (const auto& report : reports) {
            // While /x/big is under way, exactly 500 bytes marks the ordinary report made before
            // the item starts; other counts come from the watch.
            if (report.phase == Phase::running && report.completedItems == 1 &&
                report.currentSource == "/x/big" && report.completedBytes != 500)
                live.push_back(report);
        }
        return live;
    };
    auto ops = disk.ops();
    // Copied before the member is replaced, so the slow version below can still do the real work.
    auto plainCopy = ops.copy;
    // The long item lasts until the watch has measured twice.
    ops.copy = [&](const std::string& from, const std::string& to) {
        if (from == "/x/big") {
            EXPECT_TRUE(log.waitFor(
                [&](const std::vector<Progress>& reports) { return liveReports(reports).size() == 2; }));
        }
        return plainCopy(from, to);
    };
    auto reports = run(FileOpKind::copy, {"/x/a", "/x/big"}, "/d", answerNothing, ops, never, log.listener());
    EXPECT_EQ(reports.back().outcome, Outcome::completed);
    // Live counts are added to the 500 bytes of the finished item. 500 + 300 gives 800; 1200 is
    // cut to 1000, and 500 + 1000 gives 1500.
    EXPECT_EQ(liveReports(log.reports()),
              (std::vector<Progress>{progress(Phase::running, 1, 2, 800, 1500, "/x/big", "/d/big"),
                                     progress(Phase::running, 1, 2, 1500, 1500, "/x/big", "/d/big")}));
    // Nothing live arrives after the item's own report.
    auto all = log.reports();
    // The report before the last one is the item's own, so no live report has slipped in between
    // it and the finished one.
    EXPECT_EQ(all[all.size() - 2], progress(Phase::running, 2, 2, 1500, 1500));
}

// The first report of a watch that soon measures `bytes`, none when it does not come within 20 s.
std::optional<std::int64_t> firstReportOfAWatchMeasuring(std::int64_t bytes) {
    // Declared before the watch so that it is destroyed after it, as the report function refers to
    // it.
    std::promise<std::int64_t> reported;
    FileOpExecutor::LiveByteWatch watch(
        0.001, [bytes] { return std::optional<std::int64_t>(bytes); },
        [&, once = std::make_shared<std::once_flag>()](std::int64_t measured) {
            std::call_once(*once, [&] { reported.set_value(measured); });
        });
    auto value = reported.get_future();
    if (value.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        return std::nullopt;
    return value.get();
}

TEST(LiveByteWatch, ReportsUntilStoppedAndNeverAfter) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int64_t> seen;
    // Needs no lock because only the measuring function uses it. Each measurement returns the next
    // number, so the values seen also show their order.
    std::int64_t next = 0;
    FileOpExecutor::LiveByteWatch watch(
        0.001, [&]() -> std::optional<std::int64_t> { return next++; },
        [&](std::int64_t bytes) {
            std::lock_guard guard(mutex);
            seen.push_back(bytes);
            changed.notify_all();
        });
    {
        std::unique_lock guard(mutex);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return seen.size() >= 3; }));
    }
    // The mutex is released before this call. The report function needs it, so holding it here
    // could block a report that is still under way.
    watch.stop();
    std::size_t atStop;
    {
        std::lock_guard guard(mutex);
        atStop = seen.size();
        EXPECT_EQ(seen[0], 0);
        EXPECT_EQ(seen[1], 1);
    }
    // A second stop must do no harm. The count read after the first stop has to remain the final
    // one.
    watch.stop();
    std::lock_guard guard(mutex);
    EXPECT_EQ(seen.size(), atStop);
}

TEST(LiveByteWatch, StoppingNeverWaitsForAMeasurement) {
    // A measurement that lasts until the test lets it end, holding a token that tells when the
    // worker has let go of what the watch read with.
    std::promise<void> measuring;
    std::promise<void> finishMeasurement;
    std::shared_future<void> mayFinish = finishMeasurement.get_future().share();
    std::promise<void> released;
    struct Token {
        explicit Token(std::promise<void>& released) : released(released) {}
        // Runs when the last copy of the measuring function's captures is destroyed, which tells
        // the test that the worker holds them no longer.
        ~Token() { released.set_value(); }
        std::promise<void>& released;
    };
    auto token = std::make_shared<Token>(released);
    std::atomic<int> reports = 0;
    auto watch = std::make_unique<FileOpExecutor::LiveByteWatch>(
        0.001,
        [&measuring, mayFinish, token]() -> std::optional<std::int64_t> {
            // Can be set only once. That is enough, since the watch is stopped during its first
            // measurement and must not start another.
            measuring.set_value();
            mayFinish.wait();
            return 42;
        },
        [&](std::int64_t) { ++reports; });
    // Drops the test's own share, so that only the watch's copies keep the token alive.
    token.reset();
    // From here on the worker is known to be inside the measurement.
    measuring.get_future().wait();

    // Stopped and gone while its measurement is still under way.
    watch->stop();
    watch.reset();
    finishMeasurement.set_value();
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The measurement did return 42, but only after the stop, so the value is dropped. Checking
    // after the release makes sure the worker is past the point where it could have reported it.
    EXPECT_EQ(reports, 0);

    // The worker goes on serving the next watch.
    EXPECT_EQ(firstReportOfAWatchMeasuring(7), 7);
}

// Whether the thread `thread` of this process sleeps in the kernel now, or does so within `ceiling`.
bool sleepsSoon(pid_t thread, std::chrono::seconds ceiling) {
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    // Looks at least once, even with a ceiling of zero.
    do {
        std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // "tid (name) state …": the name may hold blanks and parentheses.
        const auto close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S')
            return true;
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// The worker sleeps towards the earliest turn it knows: a watch due sooner must wake it.
TEST(LiveByteWatch, ASoonerWatchIsNotKeptWaitingBehindALaterOne) {
    // Its turn is so far off that it gives the worker a long sleep without ever reporting during
    // the test.
    FileOpExecutor::LiveByteWatch later(
        3600, [] { return std::optional<std::int64_t>(1); }, [](std::int64_t) {});
    // A watch whose one measurement lasts until the test has stopped it: the worker then drops it,
    // and the later watch is all it has left to sleep towards. Once the measurement has returned,
    // nothing the worker does before that sleep waits for anything, so the first time it sleeps it
    // sleeps there.
    std::promise<pid_t> measuring;
    std::promise<void> finishMeasurement;
    std::shared_future<void> mayFinish = finishMeasurement.get_future().share();
    std::promise<void> finished;
    FileOpExecutor::LiveByteWatch held(
        0.001,
        [&measuring, mayFinish, &finished]() -> std::optional<std::int64_t> {
            // Runs on the worker, so this is the worker's thread ID, the one /proc lists under the
            // process's tasks.
            measuring.set_value(::gettid());
            mayFinish.wait();
            finished.set_value();
            return 1;
        },
        [](std::int64_t) {});
    auto worker = measuring.get_future();
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const pid_t workerThread = worker.get();
    // Stopped while its measurement still runs, so the worker has no further turn of this watch to
    // wait for.
    held.stop();
    finishMeasurement.set_value();
    // The wait inside the measurement is a sleep too. Looking at the thread before this point
    // could take that one for the sleep towards the later watch.
    ASSERT_EQ(finished.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_TRUE(sleepsSoon(workerThread, std::chrono::seconds(20))) << "the worker never went to sleep";

    // The new watch is due long before the time the worker sleeps towards. If adding it did not
    // wake the worker, no report would come within the limit and the result would be empty.
    EXPECT_EQ(firstReportOfAWatchMeasuring(9), 9);
}

// Bytes decide when both counts are known and the total is above zero; otherwise items do. With no
// items either, the fraction is 0, not a division by zero. Results outside the range are cut: 300
// of 200 bytes gives 1 and -10 gives 0.
TEST(FileOpProgress, FractionDoneFallsBackToItemsAndStaysInRange) {
    struct Case {
        Progress progress;
        double fraction;
    };
    const Case cases[] = {
        {progress(Phase::running, 1, 4, 50, 200), 0.25},
        {progress(Phase::running, 1, 4, 50, 0), 0.25},
        {progress(Phase::running, 1, 4, std::nullopt, 200), 0.25},
        {progress(Phase::running, 3, 4), 0.75},
        {progress(Phase::running, 3, 0), 0},
        {progress(Phase::running, 5, 4), 1},
        {progress(Phase::running, 1, 4, 300, 200), 1},
        {progress(Phase::running, 1, 4, -10, 200), 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.progress.fractionDone(), c.fraction);
}

// Trashing has no conflicts to prepare for, so unlike a move or copy it begins with the running
// phase.
TEST(FileOpExecutorBatches, EmptyTrashReportsRunningAndFinished) {
    FakeFileSystem disk;
    ProgressLog log;
    EXPECT_TRUE(trash({}, disk.ops(), never, log.listener()).empty());
    EXPECT_EQ(log.reports(),
              (std::vector<Progress>{progress(Phase::running, 0, 0), progress(Phase::finished, 0, 0)}));
}

// Trash and delete share their rules, so one table serves both and only the recorded verb differs.
// A repeated source is not merged here as in a copy: the second /a is looked for again and is gone
// by then.
TEST(FileOpExecutorBatches, MissingItemsAddNoBytes) {
    for (bool permanently : {false, true}) {
        FakeFileSystem disk;
        disk.add("/a", 100);
        disk.add("/c", 300);
        ProgressLog log;
        const std::vector<std::string> sources{"/a", "/b", "/c", "/a"};
        auto reports = permanently ? deleteItems(sources, disk.ops(), never, log.listener())
                                   : trash(sources, disk.ops(), never, log.listener());
        EXPECT_EQ(reports,
                  (std::vector<FileOpReport>{{"/a", std::nullopt, Outcome::completed, std::nullopt},
                                             {"/b", std::nullopt, Outcome::missingSource, std::nullopt},
                                             {"/c", std::nullopt, Outcome::completed, std::nullopt},
                                             {"/a", std::nullopt, Outcome::missingSource, std::nullopt}}));
        std::string verb = permanently ? "remove" : "trash";
        EXPECT_EQ(disk.calls(), (std::vector<std::string>{verb + " /a", verb + " /c"}));
        // The repeated source was measured twice before anything was touched.
        EXPECT_EQ(log.reports(), (std::vector<Progress>{
                                     progress(Phase::running, 0, 4, 0, 500, "/a"),
                                     progress(Phase::running, 1, 4, 100, 500, "/b"),
                                     progress(Phase::running, 2, 4, 100, 500, "/c"),
                                     progress(Phase::running, 3, 4, 400, 500, "/a"),
                                     progress(Phase::running, 4, 4, 500, 500),
                                     progress(Phase::finished, 4, 4, 500, 500),
                                 }));
    }
}

// Here the first poll comes directly before the first item, so the second one stops the job ahead
// of /b.
TEST(FileOpExecutorBatches, CancellingStopsBeforeTheNextItem) {
    FakeFileSystem disk;
    for (auto path : {"/a", "/b", "/c"})
        disk.add(path, 1);
    disk.failNext("trash", "/a", "Operation not permitted");
    ProgressLog log;
    int polls = 0;
    auto reports = trash(
        {"/a", "/b", "/c"}, disk.ops(), [&] { return ++polls == 2; }, log.listener());
    EXPECT_EQ(reports,
              (std::vector<FileOpReport>{{"/a", std::nullopt, Outcome::failed, "Operation not permitted"},
                                         {"/b", std::nullopt, Outcome::cancelled, std::nullopt},
                                         {"/c", std::nullopt, Outcome::cancelled, std::nullopt}}));
    auto reported = log.reports();
    ASSERT_EQ(reported.size(), 4u);
    // The failed /a counts as dealt with, including its one byte. Progress tells how far the job
    // has got, not how much succeeded.
    EXPECT_EQ(reported[2], progress(Phase::cancelling, 1, 3, 1, 3));
    EXPECT_EQ(reported[3], progress(Phase::finished, 1, 3, 1, 3));
}

// A tidy of a hundred thousand files into folders it has just made: each source is looked at once
// (its size says it is there), and no name in an empty folder is asked about.
TEST(FileOpExecutor, SourcesAreLookedAtOnceAndNamesInAnEmptyFolderNotAtAll) {
    FakeFileSystem disk;
    disk.add("/s/a", 3);
    disk.add("/s/b", 4);
    disk.add("/t/a", 5);
    disk.add("/full/x", 1);
    auto ops = disk.ops();
    std::vector<std::string> existsAsked;
    std::vector<std::string> measured;
    // As above, the capture keeps the fake's own function, and the wrapper only records the path
    // before passing it on.
    ops.exists = [&, exists = ops.exists](const std::string& path) {
        existsAsked.push_back(path);
        return exists(path);
    };
    ops.byteSize = [&, byteSize = ops.byteSize](const std::string& path) {
        measured.push_back(path);
        return byteSize(path);
    };
    // Only /new is declared empty, which lets the job skip the disk when it looks for free names
    // there.
    ops.isEmptyFolder = [](const std::string& folder) { return folder == "/new"; };
    ProgressLog log;
    auto reports = run(FileOpKind::move, {"/s/a", "/s/b", "/s/gone", "/t/a"}, "/new", answerNothing, ops,
                       never, log.listener());
    // The second item named a finds its name taken by /s/a from the same batch. The disk does not
    // know this while the plan is made, so the planned names themselves must be checked.
    EXPECT_EQ(reports,
              (std::vector<FileOpReport>{{"/s/a", "/new/a", Outcome::completed, std::nullopt},
                                         {"/s/b", "/new/b", Outcome::completed, std::nullopt},
                                         {"/s/gone", std::nullopt, Outcome::missingSource, std::nullopt},
                                         {"/t/a", "/new/a 2", Outcome::completed, std::nullopt}}));
    // Only the source without a size needs this second lookup, to tell a missing item from one
    // that cannot be measured.
    EXPECT_EQ(existsAsked, std::vector<std::string>{"/s/gone"});
    EXPECT_EQ(measured, (std::vector<std::string>{"/s/a", "/s/b", "/s/gone", "/t/a"}));
    // The missing source is not in the totals: three items remain, with 3 + 4 + 5 bytes.
    EXPECT_EQ(log.reports().back(), progress(Phase::finished, 3, 3, 12, 12));

    // A folder that holds something: its names are asked about, once each.
    existsAsked.clear();
    // The first run moved the item to /new/a. Without a listener no size is measured, so the
    // source is now looked up through exists as well.
    reports = run(FileOpKind::move, {"/new/a"}, "/full", answerNothing, ops, never, {});
    EXPECT_EQ(reports.front().outcome, Outcome::completed);
    EXPECT_EQ(existsAsked, (std::vector<std::string>{"/new/a", "/full/a"}));
}

// Measuring a large folder can take long and serves only progress, so without a listener it must
// not happen at all. The replaced function fails the test as soon as it is called.
TEST(FileOpExecutorBatches, WithoutAListenerNothingIsMeasured) {
    FakeFileSystem disk;
    disk.add("/a", 1);
    auto ops = disk.ops();
    ops.byteSize = [](const std::string&) -> std::optional<std::int64_t> {
        ADD_FAILURE() << "measured without a progress listener";
        return std::nullopt;
    };
    EXPECT_EQ(deleteItems({"/a"}, ops, never, {}).front().outcome, Outcome::completed);
    // The delete above removed the item, so the copy needs it put back.
    disk.add("/a", 1);
    EXPECT_EQ(run(FileOpKind::copy, {"/a"}, "/d", answerNothing, ops, never, {}).front().outcome,
              Outcome::completed);
}

} // namespace
} // namespace veltrip
