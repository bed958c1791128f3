// Quitting while a file job runs: asked first, then stopped between items.
#include "AppProcess.h"
#include "QtTestApp.h"
#include "TempHome.h"

#include "RecordingWorkspace.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFolderChooser.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/History/ActivityHistoryStore.h"
#include "VeltripDesktop/QtPasteboard.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <condition_variable>
#include <csignal>
#include <mutex>

namespace veltrip {
namespace {

using namespace std::chrono_literals;
using testing::countInLog;

// Runs a real AppDelegate on scripted services and holds its first copy open, so that each test
// can quit at a known point in a job. The copy blocks its own thread while the test thread pumps
// mainQueue_; the two meet only through mutex_, changed_ and the flags below.
class QuitWhileFileJobsRun : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        AppServices services{mainQueue_, scheduler_, alerts_, folders_, workspace_, pasteboard_};
        // Kept by value before the member is replaced, because calling services.fileOps.copy from
        // inside the replacement would call the replacement again.
        const auto realCopy = services.fileOps.copy;
        // The first copy waits until the test lets it go, so the job is caught in the middle.
        services.fileOps.copy = [this, realCopy](const std::string& source, const std::string& destination) {
            {
                // The inner scope drops the lock before realCopy runs, so the file work itself
                // never holds mutex_.
                std::unique_lock lock(mutex_);
                if (++copies_ == 1) {
                    inFirstCopy_ = true;
                    changed_.notify_all();
                    // The test waits for this by pumping the main queue, which only wakes for work
                    // posted to it: without a post it would sit out its whole timeout.
                    mainQueue_.async([] {});
                    // Waiting gives mutex_ up, which lets the test read inFirstCopy_ and call
                    // release(). The predicate also covers a release that came first: released_ is
                    // then already true and the copy goes straight on.
                    changed_.wait(lock, [this] { return released_; });
                }
            }
            return realCopy(source, destination);
        };
        delegate_ = std::make_unique<AppDelegate>(QStringList{}, services);
        box_ = path("Box");
        // Each source file holds its own name as text, so a copy can be checked against the name
        // alone.
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            writeFile(path(std::string("src/") + name), name);
        // Makes the Box folder exist before any copy, and is why the listings below expect .keep
        // beside a.txt.
        writeFile(box_ + "/.keep", "");
        ASSERT_TRUE(Favorites::saveRecords(Favorites::records({box_})));
    }
    // Releasing comes first because a test that ended early on a failed assertion would leave the
    // copy waiting for good. The delegate goes next, while the temporary home and the members it
    // was built on still exist.
    void TearDown() override {
        release();
        delegate_.reset();
        TempHome::TearDown();
    }

    void startCopyAndCatchItsFirstItem() {
        delegate_->process(VTCommand(
            VTCommand::Verb::copyToFavorite, {path("src/a.txt"), path("src/b.txt"), path("src/c.txt")}, box_,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, "CMD", Date::now()));
        // Returns with a.txt inside the copy hook and nothing of it written yet. A failed
        // assertion here ends only this helper, not the test that called it.
        ASSERT_TRUE(mainQueue_.pumpUntil(
            [this] {
                std::lock_guard lock(mutex_);
                return inFirstCopy_;
            },
            30s));
    }

    // Lets the held copy go on. released_ is set under the mutex so the waiting thread cannot miss
    // it, and it stays true, so the second call from TearDown does no harm.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    void finishJobs() {
        bool done = false;
        // The callback needs the main queue pumped to arrive, so the wait pumps instead of
        // blocking this thread.
        delegate_->fileJobs().afterFileJobs([&] { done = true; });
        ASSERT_TRUE(mainQueue_.pumpUntil([&] { return done; }, 30s));
    }

    // Declared first so that the QApplication is built before the other members here and destroyed
    // after them.
    testing::QtTestApp app_;
    PumpedMainQueue mainQueue_;
    ManualScheduler scheduler_;
    testing::ScriptedAlertPresenter alerts_;
    testing::ScriptedFolderChooser folders_;
    testing::RecordingWorkspace workspace_;
    QtPasteboard pasteboard_;
    // The mutex, condition variable and flags below are declared later and so would be destroyed
    // before this; the reset in TearDown ends the delegate while the copy hook can still use them.
    std::unique_ptr<AppDelegate> delegate_;
    std::string box_;

    std::mutex mutex_;
    std::condition_variable changed_;
    int copies_ = 0;
    bool inFirstCopy_ = false;
    bool released_ = false;
};

TEST_F(QuitWhileFileJobsRun, ConfirmedQuitFinishesTheCurrentItemAndStops) {
    startCopyAndCatchItsFirstItem();
    // The answer is the index of a button: 0 is "Quit" and 1 is "Cancel" in the list checked
    // below. It is set before terminate() because the alert is answered during that call.
    alerts_.willAnswer(0);
    delegate_->fileJobs().terminate();
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "Quit while files are being moved or copied?");
    EXPECT_EQ(alerts_.shown()[0].buttons, (std::vector<std::string>{"Quit", "Cancel"}));
    // Logged while the first copy is still held, so confirming only asks for the stop; the job
    // itself ends after release().
    EXPECT_EQ(countInLog("quit: stopping file jobs after their current item"), 1);

    release();
    ASSERT_TRUE(mainQueue_.pumpUntil([] { return countInLog("quit: file jobs stopped") == 1; }, 30s));
    EXPECT_EQ(readFile(box_ + "/a.txt"), "a.txt");
    EXPECT_FALSE(exists(box_ + "/b.txt"));
    EXPECT_FALSE(exists(box_ + "/c.txt"));
    // Nothing half-copied is left behind.
    EXPECT_EQ(listFolder(box_), (std::vector<std::string>{".keep", "a.txt"}));
}

TEST_F(QuitWhileFileJobsRun, AJobThatStartsAfterAConfirmedQuitDoesNothing) {
    startCopyAndCatchItsFirstItem();
    alerts_.willAnswer(0);
    delegate_->fileJobs().terminate();
    writeFile(path("later/d.txt"), "d");
    // Handed over after the quit was confirmed but while the first copy is still held, so the stop
    // is under way and not yet complete.
    delegate_->process(VTCommand(VTCommand::Verb::copyToFavorite, {path("later/d.txt")}, box_, std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt, "LATER", Date::now()));
    // A second Quit while stopping asks nothing more.
    delegate_->fileJobs().terminate();
    EXPECT_EQ(alerts_.shown().size(), 1u);
    release();
    // Waiting for the stop first gives the check on d.txt its meaning: before that, the file could
    // be missing merely because its job had not had its turn.
    ASSERT_TRUE(mainQueue_.pumpUntil([] { return countInLog("quit: file jobs stopped") == 1; }, 30s));
    EXPECT_FALSE(exists(box_ + "/d.txt"));
}

TEST_F(QuitWhileFileJobsRun, CancellingTheQuitLetsTheJobFinish) {
    startCopyAndCatchItsFirstItem();
    alerts_.willAnswer(1);
    delegate_->fileJobs().terminate();
    EXPECT_EQ(countInLog("quit: cancelled, file jobs go on"), 1);
    release();
    // Waits on the jobs themselves, since the line that marks a stop must not appear after a
    // cancelled quit.
    finishJobs();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(readFile(box_ + "/" + name), name);
    EXPECT_EQ(countInLog("quit: file jobs stopped"), 0);
}

// A desktop ending the agent (SIGTERM at logout) asks nothing: the running job stops as its Cancel
// stops it and is recorded so, the job waiting behind it never starts and its command goes back into
// the queue, and nothing more is taken from the queue.
TEST_F(QuitWhileFileJobsRun, ASignalStopsTheRunningJobAndPutsWaitingCommandsBack) {
    startCopyAndCatchItsFirstItem();
    writeFile(path("later/d.txt"), "d");
    const VTCommand waiting(VTCommand::Verb::moveToTrash, {path("later/d.txt")}, std::nullopt, std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt, "WAITING",
                            Date::fromUnix(1'700'000'000));
    // Goes through the queue on disk and not process(), because the test follows the command out
    // of the queue and back into it.
    ASSERT_TRUE(CommandIO::enqueueFromExtension(waiting).ok);
    delegate_->drain();
    ASSERT_TRUE(CommandIO::drainForApp().empty()) << "taken from the queue, its job waits";

    delegate_->terminateOnSignal(SIGTERM);
    // No answer was scripted either: a signal must end the job without any question.
    EXPECT_TRUE(alerts_.shown().empty());
    EXPECT_EQ(countInLog("quit: SIGTERM received; the running job ends as its Cancel ends it"), 1);
    EXPECT_EQ(countInLog("quit: moveToTrash WAITING not started, put back in the queue"), 1);
    // A command that arrives now stays in the queue for the next start.
    const VTCommand late(VTCommand::Verb::moveToTrash, {path("later/d.txt")}, std::nullopt, std::nullopt,
                         std::nullopt, std::nullopt, std::nullopt, "LATE", Date::fromUnix(1'700'000'001));
    ASSERT_TRUE(CommandIO::enqueueFromExtension(late).ok);
    // This drain must take nothing; LATE showing up in the queue at the end proves it.
    delegate_->drain();
    // A second signal while ending changes nothing.
    delegate_->terminateOnSignal(SIGHUP);
    EXPECT_EQ(countInLog("quit: SIGHUP received again, already ending"), 1);

    release();
    ASSERT_TRUE(mainQueue_.pumpUntil([] { return countInLog("quit: file jobs stopped") == 1; }, 30s));
    EXPECT_EQ(listFolder(box_), (std::vector<std::string>{".keep", "a.txt"}));
    // Both WAITING and LATE would have moved this file to the trash, so its presence shows that
    // neither ran.
    EXPECT_TRUE(exists(path("later/d.txt")));
    const auto entries = ActivityHistoryStore(ActivityHistoryStore::defaultPath()).load();
    // Only the copy job leaves an entry, as WAITING never started. Its three items read completed
    // for a.txt, which was in progress, then cancelled for b.txt and c.txt.
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries.front().items.size(), 3u);
    EXPECT_EQ(entries.front().items[0].outcome, ActivityHistory::Outcome::completed);
    EXPECT_EQ(entries.front().items[1].outcome, ActivityHistory::Outcome::cancelled);
    EXPECT_EQ(entries.front().items[2].outcome, ActivityHistory::Outcome::cancelled);
    std::vector<std::string> queued;
    // Read only after the stop is logged, so the queue holds what the next start would find:
    // WAITING put back and LATE never taken.
    for (const auto& command : CommandIO::drainForApp())
        queued.push_back(command.id);
    EXPECT_EQ(queued, (std::vector<std::string>{"WAITING", "LATE"}));
}

// Nothing is started and no answer is scripted, so terminate() has to pass without showing an
// alert.
TEST_F(QuitWhileFileJobsRun, WithoutFileJobsQuitAsksNothing) {
    delegate_->fileJobs().terminate();
    EXPECT_TRUE(alerts_.shown().empty());
}

} // namespace
} // namespace veltrip
