// Move and copy jobs through the app's own handlers: the conflict alert, cancellation, the history
// entry, receipts, the log, recents, the last transfer and the result notice.
#include "AppJobsTest.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/LastTransfer.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <sstream>

namespace veltrip {
namespace {

using namespace std::chrono_literals;

// Adds a log helper to the shared fixture. The tests queue answers for alerts and folder choosers
// first, send a command, then compare files, log lines, history and the result notice.
class FileJobs : public testing::AppJobsTest {
protected:
    // The lines logged from the first one starting with `prefix` on.
    static std::vector<std::string> messagesFrom(const std::string& prefix) {
        auto lines = messages();
        // rfind with position 0 can match only at the start, which makes it a prefix test. If no
        // line matches, the result is empty, so callers that index into it check the size first.
        auto first = std::find_if(lines.begin(), lines.end(),
                                  [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        return std::vector<std::string>(first, lines.end());
    }
};

// Runs the same two-file copy once per alert button. Only a.txt clashes, so b.txt shows whether an
// answer affects one item or the whole job: skipping leaves b.txt to be copied, while cancelling
// stops it too.
TEST_F(FileJobs, ACopyToAFavouriteThatConflictsFollowsTheAlertsAnswer) {
    struct Case {
        std::size_t button;
        std::string aTxtInBox;                   // what stands under the clashing name afterwards
        std::optional<std::string> keptBothCopy; // "a 2.txt"
        std::string aOutcome;                    // the clashing item's KW_OP outcome
        std::string aDestination;                // its KW_OP destination, relative to the box, or "-"
        std::optional<ActivityHistory::ConflictChoice> choice;
        std::string title;
        bool undo;
        bool recorded; // recents and last transfer
    };
    // The first number is the index of the button pressed: 0 keeps both, 1 replaces, 2 skips and 3
    // cancels. In the first row the box keeps "old" under a.txt and the new file lands as "a
    // 2.txt"; in the last row nothing is copied, so there is no destination, no choice and no
    // undo.
    const std::vector<Case> cases = {
        {0, "old", "new", "completed", "a 2.txt", ActivityHistory::ConflictChoice::keepBoth, "Copy complete",
         true, true},
        {1, "new", std::nullopt, "completed", "a.txt", ActivityHistory::ConflictChoice::replace,
         "Copy complete", true, true},
        {2, "old", std::nullopt, "skippedByUser", "a.txt", ActivityHistory::ConflictChoice::skip,
         "Copy complete", true, true},
        {3, "old", std::nullopt, "cancelled", "-", std::nullopt, "Copy cancelled", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case gets its own folder, so files left by one answer cannot cause a clash in the
        // next.
        const std::string box = path("case" + std::to_string(c.button) + "/Box");
        const std::string a = path("case" + std::to_string(c.button) + "/src/a.txt");
        const std::string b = path("case" + std::to_string(c.button) + "/src/b.txt");
        writeFile(box + "/a.txt", "old");
        writeFile(a, "new");
        writeFile(b, "bee");
        // The box has to be a favourite before the command goes out, because the check on recents
        // below depends on it.
        ASSERT_TRUE(Favorites::saveRecords(Favorites::records({box})));
        // The last transfer is cleared so that a value found afterwards can only come from this
        // case. Without this, the cancelled case would find the one saved by the skip case.
        ASSERT_TRUE(LastTransfer::save(std::nullopt));
        const auto recentsBefore = Favorites::loadRecents();
        // Alerts and log lines pile up over the whole loop, so each case notes where it starts and
        // looks only at what was added.
        const auto shownBefore = alerts_.shown().size();
        const auto linesBefore = messages().size();
        // The answer must be queued before the command is sent, since an alert that finds no
        // scripted answer fails the test.
        alerts_.willAnswer(c.button);

        send(VTCommand::Verb::copyToFavorite, {a, b}, box);

        ASSERT_EQ(alerts_.shown().size(), shownBefore + 1);
        EXPECT_EQ(alerts_.shown().back().messageText, "“a.txt” already exists in “Box”");
        EXPECT_EQ(readFile(box + "/a.txt"), c.aTxtInBox);
        EXPECT_EQ(exists(box + "/a 2.txt"), c.keptBothCopy.has_value());
        if (c.keptBothCopy) {
            EXPECT_EQ(readFile(box + "/a 2.txt"), *c.keptBothCopy);
        }
        // Cancelling in the alert drops the whole job, so even b.txt, which clashes with nothing,
        // is not copied.
        EXPECT_EQ(exists(box + "/b.txt"), c.button != 3);
        EXPECT_EQ(readFile(a), "new"); // a copy never touches its source

        const auto all = messages();
        const std::vector<std::string> lines(all.begin() + linesBefore, all.end());
        const std::string aDest = c.aDestination == "-" ? "-" : box + "/" + c.aDestination;
        const std::string bLine = c.button == 3 ? "KW_OP copy cancelled " + b + " -> -"
                                                : "KW_OP copy completed " + b + " -> " + box + "/b.txt";
        // Finding the line for a.txt anchors the next two checks: the line for b.txt and the DONE
        // summary must follow it directly, in source order.
        const auto kwop =
            std::find(lines.begin(), lines.end(), "KW_OP copy " + c.aOutcome + " " + a + " -> " + aDest);
        ASSERT_NE(kwop, lines.end());
        // Keeps the two dereferences below inside the vector.
        ASSERT_LT(kwop + 2, lines.end());
        EXPECT_EQ(*(kwop + 1), bLine);
        // Skipped items do not count as completed: keeping both or replacing gives 2/2, skipping
        // gives 1/2 and cancelling gives 0/2.
        const int completed = (c.button == 0 || c.button == 1) ? 2 : (c.button == 2 ? 1 : 0);
        EXPECT_EQ(*(kwop + 2), "KW_OP copy DONE " + std::to_string(completed) + "/2 completed");

        const auto entries = history();
        // Entries from earlier cases are still in the history, so the newest one is read from the
        // front.
        ASSERT_FALSE(entries.empty());
        const auto& entry = entries.front();
        EXPECT_EQ(entry.kind, ActivityHistory::OperationKind::copy);
        EXPECT_EQ(entry.destination, box);
        ASSERT_EQ(entry.items.size(), 2u);
        EXPECT_EQ(entry.items[0].conflictChoice, c.choice);
        // b.txt never clashed, so it carries no choice whichever button was pressed.
        EXPECT_EQ(entry.items[1].conflictChoice, std::nullopt);

        auto& hud = delegate().jobSteps().resultHUDWindowController();
        EXPECT_TRUE(hud.isVisible());
        EXPECT_EQ(hud.titleText(), c.title);
        EXPECT_EQ(hud.undoButtonVisible(), c.undo);
        EXPECT_FALSE(delegate().jobSteps().transferProgressWindowController().window().isVisible());

        // A favourite never becomes a recent destination, but the transfer is remembered for "again".
        EXPECT_EQ(Favorites::loadRecents(), recentsBefore);
        const auto last = LastTransfer::load();
        EXPECT_EQ(last.has_value(), c.recorded);
        if (last) {
            EXPECT_EQ(last->destination, box);
        }
        // The log line is expected even though the list of recents stays the same for a favourite.
        // A cancelled job writes neither this line nor the next one.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "recents: recorded " + box), c.recorded ? 1 : 0);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "lastTransfer: recorded copy -> " + box),
                  c.recorded ? 1 : 0);
    }
}

// Checks that choices made in separate rounds of questions are merged into a single history entry,
// each with its own item.
TEST_F(FileJobs, AnswersOfEveryConflictRoundEndUpInTheEntry) {
    const std::string box = path("Box");
    const std::string a = path("src/a.txt");
    const std::string b = path("src/b.txt");
    writeFile(box + "/a.txt", "old a");
    writeFile(a, "a");
    writeFile(b, "b");
    // While the first question is open a clashing b.txt appears, so the job asks a second time.
    alerts_.whileOpen([&] { writeFile(box + "/b.txt", "old b"); });
    // Answers are used in order: 2 skips a.txt in the first round, then 0 keeps both for b.txt in
    // the second.
    alerts_.willAnswer(2);
    alerts_.willAnswer(0);

    send(VTCommand::Verb::moveToFavorite, {a, b}, box);

    ASSERT_EQ(alerts_.shown().size(), 2u);
    EXPECT_EQ(alerts_.shown()[1].messageText, "“b.txt” already exists in “Box”");
    EXPECT_EQ(alerts_.shown()[1].informativeText, "b.txt\n\nChoose how Move should handle it.");
    const auto entries = history();
    // Two rounds of questions still make one job, hence one entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].items[0].conflictChoice, ActivityHistory::ConflictChoice::skip);
    EXPECT_EQ(entries[0].items[1].conflictChoice, ActivityHistory::ConflictChoice::keepBoth);
    // The b.txt that appeared in the box keeps its name, so the moved file becomes "b 2.txt".
    EXPECT_EQ(readFile(box + "/b 2.txt"), "b");
    // A skipped item of a move stays at its source.
    EXPECT_TRUE(exists(a));
}

// Cancelling during the first of three copies must let that copy finish and leave the other two
// untouched. The copy step is replaced by a wrapper that does the real work and then presses
// Cancel.
TEST_F(FileJobs, CancelInTheProgressPanelStopsBetweenItems) {
    const std::string dest = path("dest");
    std::vector<std::string> sources;
    for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
        sources.push_back(path(std::string("src/") + name));
        writeFile(sources.back(), name);
    }
    ASSERT_EQ(::mkdir(dest.c_str(), 0700), 0);
    const auto realCopy = FileOpExecutor::FileOps::real().copy;
    int copies = 0;
    // The user clicks Cancel while the first item is being copied.
    copyOverride_ = [&](const std::string& from, const std::string& to) {
        // The real copy runs before the click, so 1.txt is complete and counts as such in the
        // summary.
        auto result = realCopy(from, to);
        if (++copies == 1) {
            // The click has to land before the first copy returns; otherwise the job could go on
            // to 2.txt and the count of one copy below would not hold.
            mainQueue_.sync([&] {
                auto& panel = delegate().jobSteps().transferProgressWindowController();
                EXPECT_TRUE(panel.window().isVisible());
                EXPECT_TRUE(panel.cancelEnabled());
                panel.cancel();
            });
        }
        return result;
    };

    send(VTCommand::Verb::copyToFavorite, sources, dest);

    EXPECT_EQ(copies, 1);
    EXPECT_EQ(listFolder(dest), std::vector<std::string>{"1.txt"});
    const auto lines = messagesFrom("KW_OP copy cancel requested");
    // Unlike a cancel in the conflict alert, a cancel midway still records the recent destination
    // and the last transfer, and the cancelled items keep their planned destinations in the log
    // instead of "-".
    const std::vector<std::string> expectedTail = {
        "KW_OP copy completed " + sources[0] + " -> " + dest + "/1.txt",
        "KW_OP copy cancelled " + sources[1] + " -> " + dest + "/2.txt",
        "KW_OP copy cancelled " + sources[2] + " -> " + dest + "/3.txt",
        "KW_OP copy DONE 1/3 completed",
        "recents: recorded " + dest,
        "lastTransfer: recorded copy -> " + dest,
    };
    // The extra one is the "cancel requested" line the search starts from, so at least seven lines
    // are needed. The check also keeps the subtraction below within the vector.
    ASSERT_GE(lines.size(), expectedTail.size() + 1);
    // Only the last six lines are compared, which leaves room for other lines between the request
    // and the first outcome.
    EXPECT_EQ(std::vector<std::string>(lines.end() - expectedTail.size(), lines.end()), expectedTail);
    EXPECT_EQ(delegate().jobSteps().resultHUDWindowController().titleText(), "Copy stopped");
    EXPECT_FALSE(delegate().jobSteps().transferProgressWindowController().window().isVisible());
}

// Follows one move from start to undo. One of its two sources is never created, which shows that a
// missing file neither stops the other item nor enters the undo.
TEST_F(FileJobs, AMoveIsRecordedLoggedRememberedAndUndoneFromTheNotice) {
    const std::string dest = path("Inbox");
    const std::string report = path("src/report.pdf");
    const std::string missing = path("src/gone.txt");
    writeFile(report, "pdf");
    ASSERT_EQ(::mkdir(dest.c_str(), 0700), 0);

    send(VTCommand::Verb::moveToFavorite, {report, missing}, dest);

    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    const auto& entry = entries[0];
    EXPECT_EQ(entry.kind, ActivityHistory::OperationKind::move);
    EXPECT_EQ(entry.items.size(), 2u);
    EXPECT_EQ(entry.items[0].outcome, ActivityHistory::Outcome::completed);
    EXPECT_EQ(entry.items[1].outcome, ActivityHistory::Outcome::missingSource);

    // The order matters here: the history record is logged first, then the item outcomes, the
    // summary, and finally recents and the last transfer. The missing source has no destination,
    // so its line ends in "-" and the summary counts 1/2.
    const std::vector<std::string> expected = {
        "activity: recorded move " + entry.resultLine() + " dest=" + dest,
        "KW_OP move completed " + report + " -> " + dest + "/report.pdf",
        "KW_OP move missingSource " + missing + " -> -",
        "KW_OP move DONE 1/2 completed",
        "recents: recorded " + dest,
        "lastTransfer: recorded move -> " + dest,
    };
    EXPECT_EQ(messagesFrom("activity: recorded"), expected);

    const auto recents = Favorites::loadRecents();
    ASSERT_FALSE(recents.empty());
    EXPECT_EQ(recents.front().path, dest);
    const auto last = LastTransfer::load();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->kind, LastTransfer::Kind::move);
    EXPECT_EQ(last->destination, dest);

    auto& hud = delegate().jobSteps().resultHUDWindowController();
    EXPECT_EQ(hud.titleText(), "Move complete");
    // The missing source appears in the notice as skipped, although its outcome in the history is
    // missingSource.
    EXPECT_EQ(hud.detailText(), "1 completed | 1 skipped");
    ASSERT_TRUE(hud.undoButtonVisible());
    hud.performUndo();
    // The notice closes as soon as Undo is pressed, before the outcome of the undo is shown in it.
    EXPECT_FALSE(hud.isVisible());
    // The undo runs as a job of its own, so it has to finish before the files and its log lines
    // are checked.
    finishJobs();

    EXPECT_EQ(readFile(report), "pdf");
    EXPECT_FALSE(exists(dest + "/report.pdf"));
    // Only the completed item is undone, so the count is 1 and not 2, and the paths run from the
    // destination back to the source.
    const std::vector<std::string> undoLines = {
        "activity: undo 1 item(s) for " + entry.id,
        "KW_OP undo completed " + dest + "/report.pdf -> " + report,
        "KW_OP undo DONE 1/1 completed",
    };
    EXPECT_EQ(messagesFrom("activity: undo"), undoLines);
    EXPECT_EQ(hud.titleText(), "Undo of the move complete");
    EXPECT_FALSE(hud.undoButtonVisible());
    EXPECT_EQ(history().size(), 1u); // undo jobs are not recorded
}

// Makes the digests of source and copy differ and checks that the job still counts as completed
// while the notice turns into a warning.
TEST_F(FileJobs, AReceiptThatFindsADifferentCopyIsAWarning) {
    const std::string dest = path("dest");
    const std::string photo = path("src/photo.jpg");
    writeFile(photo, "0123456789");
    ASSERT_EQ(::mkdir(dest.c_str(), 0700), 0);
    // A disk that gives back other bytes than were written: the copy's digest disagrees.
    hasher_ = [&](const std::string& file) -> std::optional<std::string> {
        // Only the source path gives "aaaa"; the copy gives "bbbb", so they disagree although the
        // bytes on disk were copied normally.
        return file == photo ? "aaaa" : "bbbb";
    };

    send(VTCommand::Verb::copyToFavorite, {photo}, dest);

    // The copy is checked while the history is written; the record is logged once the file holds it.
    const std::vector<std::string> lines = messagesFrom("receipt: ");
    // Guards the four indexed reads that follow; later lines are not checked.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "receipt: 0 verified (0 by content), 1 mismatch, 0 unverified");
    EXPECT_EQ(lines[1], "receipt mismatch " + photo + " -> " + dest + "/photo.jpg");
    EXPECT_EQ(lines[2], "activity: recorded copy 1 completed dest=" + dest);
    EXPECT_EQ(lines[3], "KW_OP copy completed " + photo + " -> " + dest + "/photo.jpg");

    auto& hud = delegate().jobSteps().resultHUDWindowController();
    // A mismatch changes the detail text, the symbol and the tint, but not the title.
    EXPECT_EQ(hud.titleText(), "Copy complete");
    EXPECT_EQ(hud.detailText(), "1 completed - 1 FAILED verification");
    EXPECT_EQ(hud.symbolName(), "exclamationmark.triangle.fill");
    EXPECT_EQ(hud.tint(), HUDTint::systemYellow);
}

// Copies a file, a folder and a symbolic link to cover the different results a receipt can give
// when nothing disagrees.
TEST_F(FileJobs, AMatchingCopyIsVerifiedByContent) {
    const std::string dest = path("dest");
    writeFile(path("src/ten.bin"), "0123456789");
    writeFile(path("src/folder/inner.txt"), "abc");
    ASSERT_EQ(::mkdir(dest.c_str(), 0700), 0);
    // symlink does not create parent folders, so the files under src are written first.
    ASSERT_EQ(::symlink("ten.bin", path("src/link").c_str()), 0);

    send(VTCommand::Verb::copyToFavorite, {path("src/ten.bin"), path("src/folder"), path("src/link")}, dest);

    const auto lines = messagesFrom("receipt: ");
    ASSERT_GE(lines.size(), 2u);
    // The three items split into two verified and one unverified, the link. Only one of the two
    // verified items was compared by content, and the count in brackets is part of the 2, not
    // added to it.
    EXPECT_EQ(lines[0], "receipt: 2 verified (1 by content), 0 mismatch, 1 unverified");
    EXPECT_EQ(lines[1], "receipt unverified " + path("src/link") + " -> " + dest + "/link");
    auto& hud = delegate().jobSteps().resultHUDWindowController();
    EXPECT_EQ(hud.detailText(), "3 completed - 2 verified (1 by content), 1 unverified");
    // An unverified item alone does not turn the notice into a warning; the symbol stays the one
    // for success.
    EXPECT_EQ(hud.symbolName(), "checkmark.circle.fill");
}

// Sends four commands that each fail for a different reason: the folder chooser is cancelled, the
// destination is a plain file, the destination does not exist, and there are no sources.
TEST_F(FileJobs, CommandsThatCannotStartAJobLeaveOnlyALogLine) {
    writeFile(path("src/a.txt"), "a");
    writeFile(path("plain-file"), "x");
    folders_.willChoose(std::nullopt);

    send(VTCommand::Verb::copyToFavorite, {path("src/a.txt")}, std::nullopt);
    send(VTCommand::Verb::moveToFavorite, {path("src/a.txt")}, path("plain-file"));
    send(VTCommand::Verb::moveToFavorite, {path("src/a.txt")}, path("nowhere"));
    send(VTCommand::Verb::copyToFavorite, {}, path("src"));

    // Only the first command came without a destination, so the chooser may open just once; a bad
    // destination is refused without asking for another.
    ASSERT_EQ(folders_.asked().size(), 1u);
    EXPECT_EQ(folders_.asked()[0].message, "Choose a destination folder");
    EXPECT_EQ(folders_.asked()[0].prompt, "Copy Here");
    std::vector<std::string> handlerLines;
    for (const auto& line : messages()) {
        // Lines starting with "RECV " are left out so that the rest can be compared exactly, in
        // the order the commands were sent.
        if (line.rfind("RECV ", 0) != 0)
            handlerLines.push_back(line);
    }
    EXPECT_EQ(handlerLines,
              (std::vector<std::string>{
                  "copy: Choose Folder cancelled, ignored",
                  "move FAILED: destination " + path("plain-file") + " is not an existing directory, ignored",
                  "move FAILED: destination " + path("nowhere") + " is not an existing directory, ignored",
                  "copy: no source paths, ignored",
              }));
    // A refused command must not leave an empty entry, a notice or an alert behind.
    EXPECT_TRUE(history().empty());
    EXPECT_FALSE(delegate().jobSteps().resultHUDWindowController().isVisible());
    EXPECT_TRUE(alerts_.shown().empty());
}

// The counterpart to the cancelled chooser: with a folder chosen, a command without a destination
// runs as a normal move into it.
TEST_F(FileJobs, AChosenFolderReceivesTheItems) {
    const std::string dest = path("Chosen");
    writeFile(path("src/a.txt"), "a");
    ASSERT_EQ(::mkdir(dest.c_str(), 0700), 0);
    folders_.willChoose(dest);

    send(VTCommand::Verb::moveToFavorite, {path("src/a.txt")}, std::nullopt);

    // The prompt follows the verb, "Move Here" here and "Copy Here" for a copy. at(0) throws if
    // the chooser never opened, so the test fails instead of reading past the end.
    EXPECT_EQ(folders_.asked().at(0).prompt, "Move Here");
    EXPECT_EQ(readFile(dest + "/a.txt"), "a");
    EXPECT_FALSE(exists(path("src/a.txt")));
}

} // namespace
} // namespace veltrip
