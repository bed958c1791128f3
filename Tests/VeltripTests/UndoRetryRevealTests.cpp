// Undoing, retrying and revealing recorded transfers, from the result notice and the history window.
#include "AppJobsTest.h"

#include "VeltripPlatform/FileWrite.h"

#include <QPushButton>
#include <QTableWidget>

#include <sys/stat.h>

namespace veltrip {
namespace {

class UndoRetryReveal : public testing::AppJobsTest {
protected:
    ActivityHistoryWindowController& historyWindow() {
        return delegate().activity().activityHistoryWindowController();
    }

    // Runs the undo the history window offers for its newest entry.
    void undoNewest() {
        historyWindow().reload();
        historyWindow().selectRow(0);
        ASSERT_TRUE(historyWindow().undoButton()->isEnabled());
        historyWindow().undoButton()->click();
        finishJobs();
    }

    static mode_t modeOf(const std::string& where) {
        struct stat info {};
        ::lstat(where.c_str(), &info);
        return info.st_mode;
    }
};

TEST_F(UndoRetryReveal, UndoOfAMovePutsEveryItemBackExactly) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("src/folder/inner.bin"), std::string(5000, 'x'));
    ::chmod(path("src/a.txt").c_str(), 0640);
    writeFile(path("dest/.keep"), "");
    send(VTCommand::Verb::moveToFavorite, {path("src/a.txt"), path("src/folder")}, path("dest"));
    ASSERT_TRUE(exists(path("dest/a.txt")));
    ASSERT_FALSE(exists(path("src/a.txt")));

    // From the result notice's Undo.
    auto& hud = delegate().jobSteps().resultHUDWindowController();
    ASSERT_TRUE(hud.undoButtonVisible());
    hud.performUndo();
    finishJobs();

    EXPECT_EQ(readFile(path("src/a.txt")), "alpha");
    EXPECT_EQ(modeOf(path("src/a.txt")) & 07777, 0640u);
    EXPECT_EQ(readFile(path("src/folder/inner.bin")), std::string(5000, 'x'));
    EXPECT_EQ(listFolder(path("dest")), std::vector<std::string>{".keep"});
    EXPECT_TRUE(logged("KW_OP undo DONE 2/2 completed"));
    // Undo is not recorded; the entry stays as it was.
    EXPECT_EQ(history().size(), 1u);
}

// An undo that ran whole leaves its entry as it was; one cut short by a quit leaves the items it took
// back as not done, so the entry reads what still stands and Undo offers only the rest.
TEST_F(UndoRetryReveal, AnUndoCutShortLeavesItsEntryTellingWhatItTookBack) {
    bool cutting = false;
    int undone = 0;
    moveOverride_ = [this, &cutting, &undone, real = FileOpExecutor::FileOps::real().move](
                        const std::string& source, const std::string& destination) {
        auto failure = real(source, destination);
        if (cutting && ++undone == 1)
            mainQueue_.sync([this] { delegate().fileJobs().stopForSignal(); });
        return failure;
    };
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFile(path("src/") + name, name);
    ASSERT_TRUE(FileWrite::makeFolders(path("dest"), 0755).ok);
    send(VTCommand::Verb::moveToFavorite, {path("src/a.txt"), path("src/b.txt"), path("src/c.txt")},
         path("dest"));
    ASSERT_EQ(history().front().resultLine(), "3 completed");

    cutting = true;
    undoNewest();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(readFile(path("src/a.txt")), "a.txt");
    EXPECT_EQ(listFolder(path("dest")), (std::vector<std::string>{"b.txt", "c.txt"}));
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().resultLine(), "2 completed | 1 cancelled");
    EXPECT_EQ(entries.front().items[0].outcome, ActivityHistory::Outcome::cancelled);
    EXPECT_EQ(
        ActivityHistory::conservativeUndoPlan(
            entries.front(), [](const std::string& where) { return ::access(where.c_str(), F_OK) == 0; })
            .size(),
        2u);
    EXPECT_EQ(ActivityHistory::retryableSources(entries.front()),
              std::vector<std::string>{path("src/a.txt")});
}

TEST_F(UndoRetryReveal, UndoOfACopyTrashesOnlyTheCopies) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("dest/a.txt"), "older");
    // Keep Both: the copy lands as "a 2.txt", and only that is taken back.
    alerts_.willAnswer(0);
    send(VTCommand::Verb::copyToFavorite, {path("src/a.txt")}, path("dest"));
    ASSERT_EQ(readFile(path("dest/a 2.txt")), "alpha");

    undoNewest();

    EXPECT_EQ(readFile(path("src/a.txt")), "alpha");
    EXPECT_EQ(readFile(path("dest/a.txt")), "older");
    EXPECT_FALSE(exists(path("dest/a 2.txt")));
    EXPECT_EQ(readFile(trashFiles() + "/a 2.txt"), "alpha");
    EXPECT_EQ(historyWindow().statusText(), "Undo attempted for 1 item(s).");
}

TEST_F(UndoRetryReveal, UndoRefusesWhatIsNoLongerSafe) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("src/b.txt"), "beta");
    writeFile(path("dest/.keep"), "");
    send(VTCommand::Verb::moveToFavorite, {path("src/a.txt"), path("src/b.txt")}, path("dest"));
    const auto entry = history().at(0);

    // The plan is made now; the undo job then waits for the main thread to open its panel, and by
    // then a new file stands where a.txt came from.
    delegate().activity().undoActivity(entry);
    writeFile(path("src/a.txt"), "newer");
    finishJobs();

    EXPECT_EQ(readFile(path("src/a.txt")), "newer");
    EXPECT_EQ(readFile(path("dest/a.txt")), "alpha");
    EXPECT_EQ(readFile(path("src/b.txt")), "beta");
    EXPECT_TRUE(logged("KW_OP undo failed " + path("dest/a.txt") + " -> " + path("src/a.txt") +
                       " err=Undo path is no longer safe"));
    EXPECT_TRUE(logged("KW_OP undo completed " + path("dest/b.txt") + " -> " + path("src/b.txt")));

    // Nothing left that can be undone safely: said in the history window, no job.
    delegate().activity().undoActivity(entry);
    EXPECT_EQ(historyWindow().statusText(), "No conservative undo is currently available.");
}

TEST_F(UndoRetryReveal, RetrySendsOnlyTheRetryableSources) {
    writeFile(path("src/ok.txt"), "ok");
    writeFile(path("dest/.keep"), "");
    send(VTCommand::Verb::copyToFavorite, {path("src/ok.txt"), path("src/late1.txt"), path("src/late2.txt")},
         path("dest"));
    // The two missing sources appear afterwards; a retry copies just those.
    writeFile(path("src/late1.txt"), "1");
    writeFile(path("src/late2.txt"), "2");
    ::unlink(path("src/ok.txt").c_str());

    historyWindow().reload();
    historyWindow().selectRow(0);
    ASSERT_TRUE(historyWindow().retryButton()->isEnabled());
    historyWindow().retryButton()->click();
    finishJobs();

    EXPECT_TRUE(logged("activity: retry copy 2 item(s) dest=" + path("dest")));
    const auto entries = history();
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_EQ(entries[0].items.size(), 2u);
    EXPECT_EQ(entries[0].items[0].source, path("src/late1.txt"));
    EXPECT_EQ(entries[0].items[1].source, path("src/late2.txt"));
    EXPECT_EQ(readFile(path("dest/late2.txt")), "2");

    // The newest entry has nothing left to retry.
    delegate().activity().retryActivity(entries[0]);
    EXPECT_EQ(historyWindow().statusText(), "No failed or skipped items are retryable.");
}

TEST_F(UndoRetryReveal, RevealShowsItemsOrTheirFoldersOnce) {
    writeFile(path("dest/here.txt"), "x");
    delegate().activity().revealPathsInFinder(
        {path("dest/here.txt") + "/", path("dest/here.txt"), path("dest/gone.txt"), path("nowhere/gone.txt")},
        true);
    ASSERT_EQ(workspace_.reveals().size(), 1u);
    EXPECT_EQ(workspace_.reveals()[0], (std::vector<std::string>{path("dest/here.txt"), path("dest")}));

    delegate().activity().revealPathsInFinder({path("nowhere/gone.txt")}, false);
    EXPECT_EQ(workspace_.reveals().size(), 1u);
    delegate().activity().revealPathsInFinder({path("nowhere/gone.txt")}, true);
    EXPECT_EQ(historyWindow().statusText(), "No revealable paths are currently available.");
}

TEST_F(UndoRetryReveal, TheHistoryWindowFollowsRecordedJobs) {
    writeFile(path("src/a.txt"), "a");
    writeFile(path("dest/.keep"), "");
    delegate().activity().showActivityHistory();
    EXPECT_TRUE(historyWindow().window()->isVisible());
    EXPECT_EQ(historyWindow().statusText(), "No Veltrip transfer activity yet.");

    send(VTCommand::Verb::copyToFavorite, {path("src/a.txt")}, path("dest"));
    EXPECT_EQ(historyWindow().tableView()->rowCount(), 1);
    EXPECT_EQ(historyWindow().statusText(), "1 recent transfer(s).");

    historyWindow().revealDestinationButton()->click();
    ASSERT_EQ(workspace_.reveals().size(), 1u);
    EXPECT_EQ(workspace_.reveals()[0], std::vector<std::string>{path("dest/a.txt")});
}

} // namespace
} // namespace veltrip
