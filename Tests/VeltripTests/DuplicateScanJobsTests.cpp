// Find Duplicates through the app's handler: the scan into the window, the clean-up after the Clean
// Up question, the files it spares and the rescan with its note.
#include "AppJobsTest.h"
#include "EventCeiling.h"

#include "Veltrip/Duplicates/DuplicateScanWindowController.h"
#include "Veltrip/Duplicates/DuplicatesFeature.h"

#include <QWidget>

#include <unistd.h>

namespace veltrip {
namespace {

// Runs duplicate scans and clean-ups on real files under one folder. A test writes files, sends
// the command, waits for the numbered result, often changes files behind the window's back, then
// cleans up and waits for the rescan that follows. The log is the shared clock: its count of
// started scans tells a new result from the one before.
class DuplicateScanJobs : public testing::AppJobsTest {
protected:
    DuplicateScanWindowController& window() {
        return delegate().duplicates().duplicateScanWindowController();
    }

    // Counts scans that started. rfind with position 0 tests for a prefix, so the lines about
    // ignored commands, which begin with "duplicateScan: " as well, do not count.
    static std::size_t scansLogged() {
        std::size_t count = 0;
        for (const auto& line : messages())
            count += line.rfind("duplicateScan: scanning ", 0) == 0 ? 1 : 0;
        return count;
    }
    // Pumps until the window shows the result of scan number `scans` of this test.
    void waitForReview(std::size_t scans) {
        // Both halves are needed. The count alone says that a scan has begun, and the status alone
        // could still be the previous result. The count must match exactly, so one scan too many
        // also fails the wait.
        ASSERT_TRUE(mainQueue_.pumpUntil(
            [&] { return scansLogged() == scans && !window().statusText().startsWith("Scanning "); },
            testing::eventCeiling));
    }
    void scan(const std::string& folder) {
        delegate().process(VTCommand(VTCommand::Verb::duplicateScan, {}, folder, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, "CMD", Date::now()));
    }
    // Has no trailing slash, the form in which the window and the log give the folder.
    std::string folder() const { return path("photos"); }
    std::string at(const std::string& name) const { return folder() + "/" + name; }

    // Three copies of a, two of b.
    void makeFolder() {
        // The sizes matter to the totals: this content is 12 bytes and the other is 4, so two
        // spare copies of a and one of b make 2 * 12 + 4 = 28 reclaimable bytes.
        for (const char* name : {"a.txt", "a 2.txt", "a 3.txt"})
            writeFile(at(name), "content of a");
        for (const char* name : {"b.txt", "b 2.txt"})
            writeFile(at(name), "bbbb");
    }
};

// Covers a missing folder, a file in a folder's place, and a command with a path but no target
// folder. The refusals are logged while the command is processed, so nothing is waited for.
TEST_F(DuplicateScanJobs, CommandsWithoutAFolderAreIgnored) {
    writeFile(path("file.txt"), "x");
    scan(path("missing") + "/");
    scan(path("file.txt"));
    delegate().process(VTCommand(VTCommand::Verb::duplicateScan, {path("file.txt")}, std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, "CMD", Date::now()));
    EXPECT_TRUE(logged("duplicateScan: " + path("missing") + " is not an existing directory, ignored"));
    EXPECT_TRUE(logged("duplicateScan: " + path("file.txt") + " is not an existing directory, ignored"));
    EXPECT_TRUE(logged("duplicateScan: no target folder, ignored"));
    EXPECT_EQ(scansLogged(), 0u);
}

TEST_F(DuplicateScanJobs, ACleanUpTrashesExactDuplicatesSparesChangedOnesAndRescans) {
    makeFolder();
    // The slash is passed on purpose: the window and the log must give the folder without it.
    scan(folder() + "/");
    waitForReview(1);
    EXPECT_TRUE(window().window()->isVisible());
    EXPECT_EQ(window().currentFolder(), folder());
    EXPECT_TRUE(logged("duplicateScan: scanning " + folder()));
    EXPECT_TRUE(logged("duplicateScan: 5 file(s) \u2192 2 group(s), 3 duplicate(s)"));
    EXPECT_EQ(window().statusText(),
              QString("2 groups \u00b7 3 duplicate files \u00b7 28 bytes reclaimable"));
    ASSERT_EQ(window().groups().size(), 2u);
    // The first path is the copy that stays. In plain byte order "a 2.txt" would come before
    // "a.txt", since a space sorts below a dot, so this order is more than a string sort.
    EXPECT_EQ(window().groups()[0].paths,
              (std::vector<std::string>{at("a.txt"), at("a 2.txt"), at("a 3.txt")}));

    // Changed after the scan, same size: spared.
    writeFile(at("a 3.txt"), "CONTENT OF A");
    // The answer is lined up before cleanUp asks its question. The rewritten file is still 12
    // bytes long, so comparing sizes would not reveal the change.
    alerts_.willAnswer(0);
    window().cleanUp();
    // The test sends no second command: the clean-up starts this scan itself.
    waitForReview(2);

    EXPECT_TRUE(exists(at("a.txt")) && exists(at("b.txt")) && exists(at("a 3.txt")));
    EXPECT_FALSE(exists(at("a 2.txt")));
    EXPECT_FALSE(exists(at("b 2.txt")));
    EXPECT_EQ(readFile(trashFiles() + "/a 2.txt"), "content of a");
    EXPECT_TRUE(exists(path("home/.local/share/Trash/info/a 2.txt.trashinfo")));
    EXPECT_TRUE(exists(path("home/.local/share/Trash/info/b 2.txt.trashinfo")));
    // Kept are a.txt and b.txt, trashed are "a 2.txt" and "b 2.txt", and the rewritten "a 3.txt"
    // is the one skipped.
    EXPECT_TRUE(logged("duplicateCleanup: duplicate cleanup: keep=2 trash=2 skipped=1"));
    EXPECT_TRUE(logged("KW_OP trash completed " + at("a 2.txt") + " -> -"));
    EXPECT_TRUE(logged("KW_OP trash DONE 2/2 completed"));
    EXPECT_TRUE(delegate().jobSteps().resultHUDWindowController().isVisible());
    EXPECT_TRUE(history().empty());

    // The rescan shows what is left, the note in front once.
    EXPECT_EQ(window().statusText(), QString("1 file was kept because it changed after the scan.  "
                                             "No duplicate files in " +
                                             QString::fromStdString(folder()) + "."));
    EXPECT_TRUE(window().isEmptyStateVisible());
    // A scan asked for by hand shows the plain result, which proves that the note was used up by
    // the rescan.
    scan(folder());
    waitForReview(3);
    EXPECT_EQ(window().statusText(), "No duplicate files in " + QString::fromStdString(folder()) + ".");
}

TEST_F(DuplicateScanJobs, WhenEveryCandidateChangedNothingIsTrashedAndTheFolderIsScannedAgain) {
    makeFolder();
    scan(folder());
    waitForReview(1);
    writeFile(at("a 2.txt"), "CONTENT OF A");
    writeFile(at("a 3.txt"), "content of A");
    // A candidate that has vanished is counted as skipped like the two rewritten ones, which makes
    // three.
    ASSERT_EQ(::unlink(at("b 2.txt").c_str()), 0);

    alerts_.willAnswer(0);
    window().cleanUp();
    waitForReview(2);
    EXPECT_TRUE(logged("duplicateCleanup: duplicate cleanup: keep=2 trash=0 skipped=3"));
    EXPECT_TRUE(logged("duplicateCleanup: no candidate verified identical (3 skipped); nothing trashed"));
    // With nothing verified, no trash job may start at all: no operation is logged, no result
    // panel appears and no trash folder is created.
    for (const auto& line : messages())
        EXPECT_NE(line.rfind("KW_OP", 0), 0u) << line;
    EXPECT_FALSE(delegate().jobSteps().resultHUDWindowController().isVisible());
    EXPECT_FALSE(exists(trashFiles()));
    EXPECT_EQ(window().statusText(),
              "3 files were kept because they changed after the scan.  No duplicate files in " +
                  QString::fromStdString(folder()) + ".");
}

// Two names of one file share their storage, so removing one frees nothing. Of the three big names
// just the separate copy is worth trashing: 600,000 / 1024 gives the 585.9 KB in the status.
TEST_F(DuplicateScanJobs, HardLinkedFilesStayAndTheCleanUpFreesWhatItClaims) {
    const std::string content(600'000, 'h');
    writeFile(at("orig.bin"), content);
    ASSERT_EQ(::link(at("orig.bin").c_str(), at("hardlink.bin").c_str()), 0);
    writeFile(at("copy (1).bin"), content);
    // A pair whose every copy has another name elsewhere.
    writeFile(path("elsewhere/x.dat"), "xx");
    writeFile(path("elsewhere/y.dat"), "xx");
    // Each file of this pair has its second name outside the scanned folder, so the scan must go
    // by the link count and not by the names it meets.
    ASSERT_EQ(::link(path("elsewhere/x.dat").c_str(), at("x.dat").c_str()), 0);
    ASSERT_EQ(::link(path("elsewhere/y.dat").c_str(), at("y.dat").c_str()), 0);
    scan(folder());
    waitForReview(1);
    EXPECT_EQ(window().statusText(), QString("2 groups \u00b7 1 duplicate file \u00b7 585.9 KB reclaimable"));
    // A reference into the window's model, read before the clean-up because the rescan presents a
    // new result.
    const auto& rows = window().model().rows;
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].path, at("copy (1).bin"));
    EXPECT_EQ(rows[1].disposition, DuplicateReview::Disposition::trash);
    EXPECT_EQ(rows[2].path, at("hardlink.bin"));
    EXPECT_EQ(rows[2].disposition, DuplicateReview::Disposition::keep);
    EXPECT_EQ(rows[3].detail, "nothing to reclaim: hard links");
    EXPECT_EQ(rows[4].disposition, DuplicateReview::Disposition::keep);
    EXPECT_EQ(rows[5].disposition, DuplicateReview::Disposition::keep);

    alerts_.willAnswer(0);
    window().cleanUp();
    waitForReview(2);
    EXPECT_TRUE(logged("duplicateCleanup: duplicate cleanup: keep=3 trash=1 skipped=0"));
    EXPECT_FALSE(exists(at("copy (1).bin")));
    for (const char* name : {"orig.bin", "hardlink.bin", "x.dat", "y.dat"})
        EXPECT_TRUE(exists(at(name))) << name;
    // What is left is one file under two names, and a pair that frees nothing.
    EXPECT_EQ(window().model().groupCount, 1);
    // A group can therefore be listed without holding a duplicate to trash.
    EXPECT_EQ(window().model().duplicateCount, 0);
}

TEST_F(DuplicateScanJobs, ACandidateThatGainedAnotherNameSinceTheScanStays) {
    writeFile(at("a.txt"), "same");
    writeFile(at("b.txt"), "same");
    scan(folder());
    waitForReview(1);
    // Confirms that b.txt was a candidate at scan time, so the later skip comes from the new link
    // and not from the scan.
    ASSERT_EQ(window().model().duplicateCount, 1);
    // The bytes are unchanged, but trashing b.txt would now free no space, so the clean-up has to
    // look at the links again and not just the content.
    ASSERT_EQ(::link(at("b.txt").c_str(), path("b-elsewhere.txt").c_str()), 0);
    alerts_.willAnswer(0);
    window().cleanUp();
    waitForReview(2);
    EXPECT_TRUE(logged("duplicateCleanup: duplicate cleanup: keep=1 trash=0 skipped=1"));
    EXPECT_TRUE(exists(at("b.txt")));
    EXPECT_FALSE(exists(trashFiles()));
}

TEST_F(DuplicateScanJobs, AKeptFileSwappedForALinkToItsCandidateLeavesTheCandidateInPlace) {
    writeFile(at("x.txt"), "same bytes");
    writeFile(at("x 2.txt"), "same bytes");
    scan(folder());
    waitForReview(1);
    ASSERT_EQ(window().model().duplicateCount, 1);

    // The copy that stays becomes a link to the only real copy, then a hard link to it.
    ASSERT_EQ(::unlink(at("x.txt").c_str()), 0);
    // Read through the link, x.txt still gives the same bytes, so a comparison of content would
    // pass. Trashing "x 2.txt" would then leave a dangling link and no copy in the folder.
    ASSERT_EQ(::symlink(at("x 2.txt").c_str(), at("x.txt").c_str()), 0);
    alerts_.willAnswer(0);
    window().cleanUp();
    waitForReview(2);
    EXPECT_EQ(readFile(at("x 2.txt")), "same bytes");
    EXPECT_TRUE(logged("duplicateCleanup: duplicate cleanup: keep=1 trash=0 skipped=1"));

    ASSERT_EQ(::unlink(at("x.txt").c_str()), 0);
    ASSERT_EQ(::link(at("x 2.txt").c_str(), at("x.txt").c_str()), 0);
    window().cleanupNote.reset();
    // Puts the earlier two-file result back by hand, with the 10 bytes of "same bytes" as its
    // size, so the clean-up meets a review made before the hard link existed. This is not a scan,
    // so the count stays at 2 until the clean-up rescans.
    window().present(DuplicateReview::model({{10, "s", {at("x.txt"), at("x 2.txt")}}}),
                     {{10, "s", {at("x.txt"), at("x 2.txt")}}}, folder());
    alerts_.willAnswer(0);
    window().cleanUp();
    waitForReview(3);
    // Both names lead to one file, so there is no second copy to fall back on and nothing may
    // reach the trash.
    EXPECT_EQ(readFile(at("x 2.txt")), "same bytes");
    EXPECT_FALSE(exists(trashFiles()));
}

} // namespace
} // namespace veltrip
