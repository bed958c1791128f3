// Trash, immediate deletion and copy to the Desktop through the app's handlers.
#include "AppJobsTest.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Foundation/Uuid.h"

#include "VeltripPlatform/FileWrite.h"

#include "Veltrip/FileJobs/ResultHUDWindowController.h"

#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

class TrashJobs : public testing::AppJobsTest {};

// A selection as large as a file manager hands over arrives through the queue and is trashed whole:
// 12,000 files with paths of 120 bytes, 1.5 MB as a command.
TEST_F(TrashJobs, ASelectionOfTwelveThousandFilesIsTrashedWhole) {
    const std::string folder = path("Work/" + std::string(40, 'w'));
    const auto files = emptyFilesWithPathsOf(folder, 12'000, 120);
    // Confirms that the helper reached the intended length, since the size of the command depends
    // on it.
    ASSERT_EQ(files.front().size(), 120u);
    sendThroughQueue(VTCommand(VTCommand::Verb::moveToTrash, files, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, Uuid::make(), Date::now()));
    // The folder, the Trash and the log are checked separately: an empty folder alone would not
    // show that all the files arrived, and the log alone would not show that they moved.
    EXPECT_TRUE(listFolder(folder).empty());
    EXPECT_EQ(listFolder(trashFiles()).size(), files.size());
    EXPECT_TRUE(logged("KW_OP trash DONE 12000/12000 completed"));
}

// A queue file the agent deletes without running it is never silent: the user sees a notice.
TEST_F(TrashJobs, AQueueFileDeletedUnrunShowsANotice) {
    const std::string queue = *SharedPaths::appGroupQueueDir();
    // Nothing has been enqueued in this test, so the queue folder is made here, open to its owner
    // only.
    ASSERT_TRUE(FileWrite::makeFolders(queue, 0700).ok);
    // The JSON stops after the first key, so it cannot be parsed into a command.
    writeFile(queue + "/broken.json", "{\"verb\":");
    ::chmod((queue + "/broken.json").c_str(), 0600);
    delegate().drain();
    auto& notice = delegate().jobSteps().resultHUDWindowController();
    EXPECT_EQ(notice.titleText(), "A menu command was not run");
    EXPECT_EQ(notice.detailText(), "The command file broken.json was deleted: not a readable command.");
    // The file has to be gone as well as reported, or a later drain would meet it again.
    EXPECT_FALSE(exists(queue + "/broken.json"));
}

// The protected folder stands between two ordinary items, so neither the order nor the other paths
// may rescue part of the selection.
TEST_F(TrashJobs, AProtectedFolderRefusesTheWholeSelectionBeforeAnyQuestion) {
    writeFile(path("work/a.txt"), "a");
    // Answer 0 is the one that confirms a deletion. If the confirmation did appear, a.txt would be
    // deleted and the checks below would fail.
    alerts_.willAnswer(0);
    send(VTCommand::Verb::deleteImmediately, {path("work/a.txt"), path("home"), path("work")}, std::nullopt);

    // One alert only, the refusal naming the home folder; never the confirmation.
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "Can’t permanently delete “home”");
    EXPECT_EQ(alerts_.shown()[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(exists(path("work/a.txt")));
    EXPECT_TRUE(logged("deleteImmediately: REFUSED, protected path in selection: " + path("home")));
    EXPECT_FALSE(delegate().jobSteps().resultHUDWindowController().isVisible());
}

TEST_F(TrashJobs, DeletionWaitsForAnExplicitDelete) {
    writeFile(path("work/a.txt"), "a");
    writeFile(path("work/b/c.txt"), "c");
    const std::vector<std::string> items{path("work/a.txt"), path("work/b")};

    // Closed by Escape or the window: nothing is deleted.
    alerts_.willAnswer(std::nullopt);
    send(VTCommand::Verb::deleteImmediately, items, std::nullopt);
    ASSERT_EQ(alerts_.shown().size(), 1u);
    const Alert& question = alerts_.shown()[0];
    EXPECT_EQ(question.messageText, "Permanently delete 2 items?");
    // With no default button, Return cannot confirm the deletion. Escape maps to index 1, the
    // button that is not Delete.
    EXPECT_EQ(question.defaultButton, std::nullopt);
    EXPECT_EQ(question.escapeButton, std::optional<std::size_t>(1));
    EXPECT_TRUE(exists(path("work/a.txt")) && exists(path("work/b/c.txt")));
    EXPECT_TRUE(logged("deleteImmediately: cancelled at confirmation, 2 item(s) kept"));

    // The same selection is sent again, this time answered with button 0, so the answer alone
    // makes the difference.
    alerts_.willAnswer(0);
    send(VTCommand::Verb::deleteImmediately, items, std::nullopt);
    EXPECT_FALSE(exists(path("work/a.txt")));
    EXPECT_FALSE(exists(path("work/b")));
    // Immediate deletion must not pass through the Trash, so the file may not turn up there
    // either.
    EXPECT_FALSE(exists(trashFiles() + "/a.txt"));
    EXPECT_TRUE(logged("deleteImmediately: confirmed 2 item(s)"));
    // The count is of selected items, not of files inside them: the folder b with its c.txt counts
    // as one, giving 2/2.
    EXPECT_TRUE(logged("KW_OP delete DONE 2/2 completed"));
    // A permanent deletion leaves no history entry, as there would be nothing to undo.
    EXPECT_TRUE(history().empty());
}

TEST_F(TrashJobs, TrashMovesWhatExistsAndReportsWhatIsMissing) {
    writeFile(path("work/a.txt"), "a");
    // One path exists and one does not. The missing one must not stop the other, so the job ends
    // as 1/2, and its log line has a dash where a destination would stand.
    send(VTCommand::Verb::moveToTrash, {path("work/a.txt"), path("work/gone.txt")}, std::nullopt);

    EXPECT_FALSE(exists(path("work/a.txt")));
    EXPECT_EQ(readFile(trashFiles() + "/a.txt"), "a");
    EXPECT_TRUE(logged("KW_OP trash missingSource " + path("work/gone.txt") + " -> -"));
    EXPECT_TRUE(logged("KW_OP trash DONE 1/2 completed"));
    auto& hud = delegate().jobSteps().resultHUDWindowController();
    EXPECT_TRUE(hud.isVisible());
    // A missing source is told in the notice, without an alert that would wait for an answer.
    EXPECT_TRUE(alerts_.shown().empty());
    // The history says where the item lies in the Trash, and the notice's Undo puts it back.
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    const auto& entry = entries.front();
    EXPECT_EQ(entry.kind, ActivityHistory::OperationKind::trash);
    // The entry as a whole names the Trash folder, while each trashed item names its own place
    // under trashFiles(). Undo needs the latter, because an item's name in the Trash can differ
    // from its old one.
    EXPECT_EQ(entry.destination, path("home/.local/share/Trash"));
    ASSERT_EQ(entry.items.size(), 2u);
    EXPECT_EQ(entry.items[0].destination, trashFiles() + "/a.txt");
    EXPECT_EQ(entry.items[1].outcome, ActivityHistory::Outcome::missingSource);
    ASSERT_TRUE(hud.undoButtonVisible());
    hud.performUndo();
    finishJobs();
    EXPECT_EQ(readFile(path("work/a.txt")), "a");
    EXPECT_FALSE(exists(trashFiles() + "/a.txt"));
    // The info record must go with the file, or the Trash would list an item it no longer holds.
    EXPECT_FALSE(exists(path("home/.local/share/Trash/info/a.txt.trashinfo")));
}

TEST_F(TrashJobs, ACommandWithARelativePathIsRefusedWhole) {
    // The agent's working folder holds a file of the name the relative path gives.
    writeFile(path("agent/victim.txt"), "not selected");
    writeFile(path("agent/Docs/keep.txt"), "k");
    writeFile(path("home/NL/x"), "selected");
    // From here on a bare victim.txt would resolve to the file in the agent folder, and Docs to
    // the folder beside it. Without this step a wrongly accepted relative path would find nothing,
    // and the test could pass for the wrong reason.
    ASSERT_EQ(::chdir(path("agent").c_str()), 0);
    // Only enqueues; nothing runs until the drain below. The lambda returns void because
    // ASSERT_TRUE needs that, and a failure leaves the lambda, not the test.
    auto queue = [](VTCommand::Verb verb, std::vector<std::string> paths, std::optional<std::string> target) {
        ASSERT_TRUE(CommandIO::enqueueFromExtension(VTCommand(verb, std::move(paths), std::move(target),
                                                              std::nullopt, std::nullopt, std::nullopt,
                                                              std::nullopt, Uuid::make(), Date::now()))
                        .ok);
    };
    // Three forms are covered: a relative path beside a valid one, a relative target with a valid
    // source, and a path that climbs with parent steps. In the first, the valid path must stay
    // untouched too.
    queue(VTCommand::Verb::moveToTrash, {path("home/NL/x"), "victim.txt"}, std::nullopt);
    queue(VTCommand::Verb::copyToFavorite, {path("home/NL/x")}, "Docs");
    queue(VTCommand::Verb::moveToTrash, {"../../agent/victim.txt"}, std::nullopt);
    delegate().drain();
    finishJobs();

    EXPECT_TRUE(exists(path("agent/victim.txt")));
    EXPECT_TRUE(exists(path("home/NL/x")));
    EXPECT_FALSE(exists(path("agent/Docs/x")));
    // Even the Trash folder must not have been created, so the refusal came before any preparation
    // for the move.
    EXPECT_FALSE(exists(trashFiles()));
    EXPECT_TRUE(logged("moveToTrash: relative path victim.txt, ignored"));
    EXPECT_TRUE(logged("copyToFavorite: relative path Docs, ignored"));
    EXPECT_TRUE(logged("moveToTrash: relative path ../../agent/victim.txt, ignored"));
    // Jobs log their items and results with this prefix, so its absence shows that no job was
    // started.
    for (const auto& line : messages())
        EXPECT_FALSE(line.starts_with("KW_OP")) << line;
    EXPECT_TRUE(alerts_.shown().empty());
}

// An empty selection is dropped before the deletion question, which would otherwise ask about 0
// items.
TEST_F(TrashJobs, EmptySelectionsAreIgnored) {
    send(VTCommand::Verb::moveToTrash, {}, std::nullopt);
    send(VTCommand::Verb::deleteImmediately, {}, std::nullopt);
    EXPECT_TRUE(logged("moveToTrash: no source paths, ignored"));
    EXPECT_TRUE(logged("deleteImmediately: no source paths, ignored"));
    EXPECT_TRUE(alerts_.shown().empty());
}

TEST_F(TrashJobs, CopyToDesktopCopiesIntoTheDesktopFolderAndAsksOnAClash) {
    // The Desktop folder is given a name other than Desktop, so the copy lands correctly only if
    // this file is read and $HOME is expanded to the test's home.
    writeFile(path("home/.config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    writeFile(path("home/Schreibtisch/old.txt"), "desk");
    writeFile(path("work/new.txt"), "new");
    send(VTCommand::Verb::copyToDesktop, {path("work/new.txt")}, std::nullopt);
    EXPECT_EQ(readFile(path("home/Schreibtisch/new.txt")), "new");
    // The source must remain, which tells a copy from a move.
    EXPECT_TRUE(exists(path("work/new.txt")));
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].destination, path("home/Schreibtisch"));

    // An item already on the Desktop clashes with itself: the conflict question, answered Skip.
    alerts_.willAnswer(2);
    send(VTCommand::Verb::copyToDesktop, {path("home/Schreibtisch/old.txt")}, std::nullopt);
    ASSERT_EQ(alerts_.shown().size(), 1u);
    // The question names the folder by its last path component, here the configured name.
    EXPECT_EQ(alerts_.shown()[0].messageText, "“old.txt” already exists in “Schreibtisch”");
}

} // namespace
} // namespace veltrip
