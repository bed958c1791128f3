// The compareSync command and the sync job through the app's own handlers: which folders the window
// opens on, and the copy into the target with the conflict alert, history, notice and recents.
#include "AppJobsTest.h"

#include "Veltrip/CompareSync/CompareSyncFeature.h"
#include "Veltrip/CompareSync/CompareSyncWindowController.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace veltrip {
namespace {

using namespace std::chrono_literals;

// The helpers send a real command through the delegate and read the result off the window it
// opens, so folder choice, window and job are tested as one path. Comparisons end asynchronously:
// a test that reads a field, the status or the plan must first go through finishComparisons().
class CompareSyncJobs : public testing::AppJobsTest {
protected:
    CompareSyncWindowController& window() { return delegate().compareSync().compareSyncWindowController(); }

    // A preset ID takes the place of the folders: when one is given, the preset decides the pair
    // and the paths are passed over. The call returns once the comparison it started has been
    // delivered.
    void compare(std::vector<std::string> paths, std::optional<std::string> target,
                 std::optional<std::string> presetID = std::nullopt) {
        delegate().process(VTCommand(VTCommand::Verb::compareSync, std::move(paths), std::move(target),
                                     std::nullopt, std::nullopt, std::move(presetID), std::nullopt, "CMD",
                                     Date::now()));
        finishComparisons();
    }

    // Waiting for the count to reach zero is not enough, since results may still be queued for the
    // main thread; the last pump delivers them. A timeout here fails the test but returns from
    // this helper alone, so the caller goes on.
    void finishComparisons() {
        ASSERT_TRUE(mainQueue_.pumpUntil([&] { return window().comparisonsRunning() == 0; }, 20s));
        mainQueue_.pump();
    }

    std::string field(QLineEdit* edit) { return edit->text().toStdString(); }

    void makeFolder(const std::string& folder) { ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0); }

    // rfind with position 0 can match at the very start and nowhere else, which makes it a
    // starts-with test. It serves lines whose tail, such as a target path or a count, the test
    // leaves open.
    static bool loggedStart(const std::string& prefix) {
        const auto lines = messages();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
};

TEST_F(CompareSyncJobs, TheSelectionAndTargetChooseThePair) {
    const std::string a = path("A");
    const std::string b = path("B");
    const std::string c = path("C");
    const std::string d = path("D");
    for (const auto& folder : {a, b, c, d})
        makeFolder(folder);
    writeFile(path("file.txt"), "f");
    struct Case {
        std::vector<std::string> paths;
        std::optional<std::string> target;
        std::string source, targetField;
    };
    // Traced in order: with three folders the first two win and D is ignored; "A/", " A" and a
    // missing path boil down to the one folder A, so the target D fills the second field; a target
    // equal to the lone source is dropped; a file is no folder, so D moves up to be the source; a
    // file as target is dropped too; and nothing gives nothing.
    const std::vector<Case> cases = {
        {{a, b, c}, d, a, b},
        {{a + "/", " " + a, path("gone")}, d, a, d},
        {{a}, a + "/", a, ""},
        {{path("file.txt")}, d, d, ""},
        {{path("file.txt")}, path("file.txt"), "", ""},
        {{}, std::nullopt, "", ""},
    };
    // This c hides the folder path c declared above; after the loop the name means path("C")
    // again, which the preset below relies on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " | " + c.targetField);
        compare(c.paths, c.target);
        EXPECT_EQ(field(window().sourceField()), c.source);
        EXPECT_EQ(field(window().targetField()), c.targetField);
        // An empty field is logged as "-", so each case has a line to look for even when no folder
        // was chosen.
        EXPECT_TRUE(logged("compareSync: preview source=" + (c.source.empty() ? "-" : c.source) +
                           " target=" + (c.targetField.empty() ? "-" : c.targetField)));
    }
    EXPECT_TRUE(window().window()->isVisible());

    // The callback fixes the new preset's ID to "P1" so that the command can name it. A and B are
    // passed along with it, and C and D in the fields show that the preset wins.
    ASSERT_TRUE(SyncPresets::save(SyncPresets::saving("Pair", c, d, {}, Date{1}, [] { return "P1"; })));
    compare({a, b}, std::nullopt, "P1");
    EXPECT_TRUE(logged("compareSync: preview preset=P1"));
    EXPECT_EQ(field(window().sourceField()), c);
    EXPECT_EQ(field(window().targetField()), d);
    EXPECT_EQ(window().statusText().toStdString(), "Applied preset \"Pair\".");
}

class SyncJob : public CompareSyncJobs {
protected:
    // A source and a target folder under `parent`: one new, one changed, one same and one
    // target-only item.
    void makeFolders(const std::string& parent) {
        src = path(parent + "/src");
        dst = path(parent + "/dst");
        writeFile(src + "/new.txt", "brand new");
        writeFile(src + "/changed.txt", "longer contents");
        writeFile(dst + "/changed.txt", "old");
        writeFile(src + "/same.txt", "s");
        writeFile(dst + "/same.txt", "s");
        // Contents of equal size are not enough to count as the same: two writes would leave
        // different times. Both copies are therefore set to second 1000.
        const timespec times[2] = {{1000, 0}, {1000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (src + "/same.txt").c_str(), times, 0), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, (dst + "/same.txt").c_str(), times, 0), 0);
        writeFile(dst + "/extra.txt", "target only");
    }

    // The plan must hold two executable items, new.txt and changed.txt; same.txt and extra.txt are
    // rows without work. The job is finished before the comparisons, so that the files, log and
    // status are settled when the caller looks.
    void syncAfterComparing() {
        compare({src, dst}, std::nullopt);
        ASSERT_EQ(window().plan().executableCount(), 2u);
        window().executeButton()->click();
        finishJobs();
        finishComparisons();
    }

    // Set by makeFolders(), which has to run before syncAfterComparing(); a second call points
    // them at the new pair.
    std::string src, dst;
};

TEST_F(SyncJob, CopiesNewItemsAndAnswersTheChangedOnesAsTheAlertSays) {
    // The button is the index of the alert's answer. The two outcomes are the words expected in
    // the log for changed.txt and new.txt, and completedAny says whether undo and a recent
    // destination are due.
    struct Case {
        std::size_t button;
        std::string changedInTarget;
        bool keptBoth;
        std::string changedOutcome, newOutcome, title;
        bool completedAny;
    };
    // Button 0 keeps both, so the incoming file lands as "changed 2.txt"; 1 replaces the old file;
    // 2 skips the changed file but still copies new.txt; 3 cancels the whole job, so that new.txt,
    // which had no conflict, is not copied either.
    const std::vector<Case> cases = {
        {0, "old", true, "completed", "completed", "Operation complete", true},
        {1, "longer contents", false, "completed", "completed", "Operation complete", true},
        {2, "old", false, "skippedByUser", "completed", "Operation complete", true},
        {3, "old", false, "cancelled", "cancelled", "Operation cancelled", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Each answer gets folders of its own, since the files one case leaves behind would change
        // the next case's plan.
        makeFolders("case" + std::to_string(c.button));
        const auto alertsBefore = alerts_.shown().size();
        const auto historyBefore = history().size();
        alerts_.willAnswer(c.button);
        syncAfterComparing();

        // One alert per run: changed.txt is the one item that meets an existing file.
        EXPECT_EQ(alerts_.shown().size(), alertsBefore + 1);
        // The status counts what was handed to the job, not what came of it, so it reads 2 even
        // when the job is cancelled.
        EXPECT_EQ(window().statusText().toStdString(), "Queued 2 copy/update item(s).");
        EXPECT_EQ(readFile(dst + "/changed.txt"), c.changedInTarget);
        EXPECT_EQ(exists(dst + "/changed 2.txt"), c.keptBoth);
        if (c.keptBoth) {
            EXPECT_EQ(readFile(dst + "/changed 2.txt"), "longer contents");
        }
        EXPECT_EQ(exists(dst + "/new.txt"), c.newOutcome == "completed");
        EXPECT_EQ(readFile(dst + "/extra.txt"), "target only");
        // Replacing does not destroy the old file: it is moved to the Trash, where it must be the
        // sole entry.
        if (c.button == 1) {
            EXPECT_EQ(listFolder(trashFiles()), (std::vector<std::string>{"changed.txt"}));
        }

        EXPECT_TRUE(loggedStart("KW_OP sync " + c.changedOutcome + " " + src + "/changed.txt -> "));
        EXPECT_TRUE(loggedStart("KW_OP sync " + c.newOutcome + " " + src + "/new.txt -> "));
        // The history keeps the job even when nothing was copied.
        const auto entries = history();
        // The newest entry comes first, so entries[0] is this case's job although earlier cases
        // have left theirs.
        ASSERT_EQ(entries.size(), historyBefore + 1);
        EXPECT_EQ(entries[0].kind, ActivityHistory::OperationKind::copy);
        EXPECT_EQ(entries[0].destination, dst);
        EXPECT_TRUE(logged("activity: recorded copy " + entries[0].resultLine() + " dest=" + dst));

        auto& hud = delegate().jobSteps().resultHUDWindowController();
        EXPECT_EQ(hud.titleText(), c.title);
        // Undo and the recent destination both depend on at least one completed item: the skip
        // case has new.txt, the cancelled one has nothing.
        EXPECT_EQ(hud.undoButtonVisible(), c.completedAny);
        const auto recents = Favorites::loadRecents();
        EXPECT_EQ(std::any_of(recents.begin(), recents.end(),
                              [&](const Favorites::Destination& recent) { return recent.path == dst; }),
                  c.completedAny);
    }
    EXPECT_TRUE(loggedStart("KW_OP sync DONE "));
}

// The plan was made while the target still existed, so the button is enabled and the click gets
// through; the folder has to be checked again at that moment. Nothing may then be queued: no
// history entry, no log line of the job and no alert.
TEST_F(SyncJob, ATargetRemovedBeforeTheClickQueuesNothing) {
    makeFolders("gone");
    compare({src, dst}, std::nullopt);
    ASSERT_TRUE(window().executeButton()->isEnabled());
    ASSERT_EQ(std::system(("rm -rf '" + dst + "'").c_str()), 0);
    window().executeButton()->click();
    finishJobs();
    finishComparisons();
    EXPECT_TRUE(logged("compareSync: target " + dst + " is not an existing directory"));
    EXPECT_EQ(window().statusText().toStdString(), "The target folder is no longer there. Choose it again.");
    EXPECT_TRUE(history().empty());
    EXPECT_FALSE(loggedStart("KW_OP sync"));
    EXPECT_TRUE(alerts_.shown().empty());
}

} // namespace
} // namespace veltrip
