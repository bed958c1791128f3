// "Move Here" and "Copy Here" into the file manager's folder, from the menu and from the Shelf, and
// gathering into a new folder.
#include "AppJobsTest.h"

namespace veltrip {
namespace {

class CurrentFolderJobs : public testing::AppJobsTest {};

// The destination is checked before the sources, which were never written here. Each source is
// nonetheless reported as failed, so the notice has something to show and the job ends as 0 of 2.
TEST_F(CurrentFolderJobs, WithoutAUsableDestinationEverySourceFailsInTheNotice) {
    struct Case {
        VTCommand::Verb verb;
        std::optional<std::string> target;
        std::string line;
        std::string error;
    };
    writeFile(path("a-file"), "not a folder");
    const Case cases[] = {
        {VTCommand::Verb::moveToCurrentFolder, std::nullopt,
         "moveHere: no Finder destination supplied, ignored", "No folder open in the file manager was given"},
        {VTCommand::Verb::copyToCurrentFolder, path("a-file"),
         "copyHere: Finder destination " + path("a-file") + " is not an existing directory",
         "The destination from the file manager is not an existing folder"},
    };
    for (const auto& each : cases) {
        send(each.verb, {path("src/a.txt"), path("src/b.txt")}, each.target);
        EXPECT_TRUE(logged(each.line));
        // The two commands write their own word into the log, and the expected lines are built
        // from it.
        const std::string kindWord =
            each.verb == VTCommand::Verb::moveToCurrentFolder ? "moveHere" : "copyHere";
        // The second source is the one checked, which shows that reporting does not stop after the
        // first failure. "-" stands where the target path would be.
        EXPECT_TRUE(logged("KW_OP " + kindWord + " failed " + path("src/b.txt") + " -> - err=" + each.error));
        EXPECT_TRUE(logged("KW_OP " + kindWord + " DONE 0/2 completed"));
        EXPECT_TRUE(delegate().jobSteps().resultHUDWindowController().isVisible());
    }
    // Unlike a cancelled sync, a job without a destination leaves no history entry.
    EXPECT_TRUE(history().empty());
}

TEST_F(CurrentFolderJobs, WithNoPathsTheShelfIsAskedAndAnEmptyShelfIsIgnored) {
    // The file serves to make the folder exist; with a good destination, the lack of sources is
    // the one thing left to stop the command.
    writeFile(path("dest/.keep"), "");
    send(VTCommand::Verb::copyToCurrentFolder, {}, path("dest"));
    // The line has to be the last one logged, so no job may have started after it.
    EXPECT_EQ(messages().back(), "copyHere: Shelf is empty, ignored");
    EXPECT_FALSE(delegate().jobSteps().resultHUDWindowController().isVisible());
}

// The log says copyHere while the history files the job as an ordinary copy, so the two have to be
// checked separately.
TEST_F(CurrentFolderJobs, CopyHereRecordsTheJobUnderItsOwnKindWord) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("dest/.keep"), "");
    send(VTCommand::Verb::copyToCurrentFolder, {path("src/a.txt")}, path("dest"));

    EXPECT_EQ(readFile(path("dest/a.txt")), "alpha");
    EXPECT_TRUE(logged("copyHere: Finder destination " + path("dest") + ", shelf count=1"));
    EXPECT_TRUE(logged("KW_OP copyHere completed " + path("src/a.txt") + " -> " + path("dest/a.txt")));
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].kind, ActivityHistory::OperationKind::copy);
    EXPECT_TRUE(delegate().jobSteps().resultHUDWindowController().undoButtonVisible());
}

TEST_F(CurrentFolderJobs, TheShelfsMoveHereArrivesAsACurrentFolderMove) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("dest/.keep"), "");
    // Launching comes before the Shelf's callbacks are used, here and in the gather tests; the
    // tests that send a command directly do without it.
    delegate().applicationDidFinishLaunching();
    delegate().shelf().shelfWindowController().onShelfHere(FileOpKind::move, path("dest"),
                                                           {path("src/a.txt")});
    finishJobs();

    EXPECT_EQ(readFile(path("dest/a.txt")), "alpha");
    EXPECT_FALSE(exists(path("src/a.txt")));
    // The count is that of the paths passed in, not of items put on the Shelf, where this test
    // places none.
    EXPECT_TRUE(logged("moveHere: Finder destination " + path("dest") + ", shelf count=1"));
}

// "Bundle" is taken, so the gather makes "Bundle 2" and leaves the old folder as it was. The slash
// at the end of the parent must not show up doubled in the logged path.
TEST_F(CurrentFolderJobs, GatherMovesIntoTheNextFreeFolderName) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("src/b.txt"), "beta");
    writeFile(path("parent/Bundle/old.txt"), "old");
    delegate().applicationDidFinishLaunching();
    delegate().shelf().shelfWindowController().onGatherIntoNewFolder(path("parent") + "/", "Bundle",
                                                                     {path("src/a.txt"), path("src/b.txt")});
    finishJobs();

    EXPECT_EQ(readFile(path("parent/Bundle 2/a.txt")), "alpha");
    EXPECT_EQ(readFile(path("parent/Bundle 2/b.txt")), "beta");
    EXPECT_EQ(listFolder(path("parent/Bundle")), std::vector<std::string>{"old.txt"});
    EXPECT_TRUE(logged("gather: created " + path("parent/Bundle 2") + ", moving 2 item(s)"));
    ASSERT_EQ(history().size(), 1u);
    // The history names the folder that was really made, not the name asked for.
    EXPECT_EQ(history()[0].destination, path("parent/Bundle 2"));
}

// Undo takes back what the gather added: the folder it made goes when it is empty again, and stays
// while it holds something the user put there since; a folder that was there before is never its.
TEST_F(CurrentFolderJobs, UndoOfAGatherRemovesTheFolderItMadeOnlyWhileEmpty) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("src/b.txt"), "beta");
    writeFile(path("parent/.keep"), "");
    delegate().applicationDidFinishLaunching();
    auto& shelf = delegate().shelf().shelfWindowController();
    auto& hud = delegate().jobSteps().resultHUDWindowController();
    shelf.onGatherIntoNewFolder(path("parent"), "Staged Box", {path("src/a.txt"), path("src/b.txt")});
    finishJobs();
    ASSERT_EQ(history().size(), 1u);
    // The entry remembers the folder the gather made. Moving files back does not need this, but
    // undo can tell from it which folder it may remove.
    EXPECT_EQ(history()[0].createdFolders, std::vector<std::string>{path("parent/Staged Box")});
    ASSERT_TRUE(hud.undoButtonVisible());
    hud.performUndo();
    finishJobs();
    EXPECT_EQ(readFile(path("src/a.txt")), "alpha");
    EXPECT_EQ(readFile(path("src/b.txt")), "beta");
    EXPECT_FALSE(exists(path("parent/Staged Box")));
    EXPECT_TRUE(logged("activity: removed the empty folder " + path("parent/Staged Box")));

    // The first undo freed the name, so this gather gets "Staged Box" again and not "Staged Box
    // 2".
    shelf.onGatherIntoNewFolder(path("parent"), "Staged Box", {path("src/a.txt")});
    finishJobs();
    // Put in after the job and unknown to it. Undo takes a.txt back and must neither remove the
    // folder nor touch this file.
    writeFile(path("parent/Staged Box/mine.txt"), "mine");
    ASSERT_TRUE(hud.undoButtonVisible());
    hud.performUndo();
    finishJobs();
    EXPECT_EQ(readFile(path("src/a.txt")), "alpha");
    EXPECT_EQ(listFolder(path("parent/Staged Box")), std::vector<std::string>{"mine.txt"});

    // Move Here into a folder that was there: its undo leaves the folder.
    shelf.onShelfHere(FileOpKind::move, path("parent/Staged Box"), {path("src/a.txt")});
    finishJobs();
    // The newest entry is at the front. The target was there before the move, so no created folder
    // is recorded and undo has none to remove.
    EXPECT_TRUE(history().front().createdFolders.empty());
    hud.performUndo();
    finishJobs();
    EXPECT_EQ(listFolder(path("parent/Staged Box")), std::vector<std::string>{"mine.txt"});
}

// Sources are checked first and the parent second: the first call also names a parent that does
// not exist, yet the line logged is about the sources. The parent is not made on the way either,
// as the last check shows.
TEST_F(CurrentFolderJobs, GatherChecksItsInputBeforeCreatingAnything) {
    writeFile(path("a-file"), "x");
    delegate().applicationDidFinishLaunching();
    auto& shelf = delegate().shelf().shelfWindowController();
    shelf.onGatherIntoNewFolder(path("parent"), "New", {});
    shelf.onGatherIntoNewFolder(path("a-file"), "New", {path("src/a.txt")});
    finishJobs();

    EXPECT_TRUE(logged("gather: no sources, ignored"));
    EXPECT_TRUE(logged("gather: parent " + path("a-file") + " is not an existing directory, ignored"));
    EXPECT_FALSE(exists(path("parent")));
}

TEST_F(CurrentFolderJobs, AFolderThatCannotBeMadeFailsInTheNotice) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("parent/.keep"), "");
    // 300 characters are more than the 255 bytes that common file systems allow for one name, so
    // making the folder fails although its parent is fine.
    const std::string tooLong(300, 'n');
    delegate().applicationDidFinishLaunching();
    delegate().shelf().shelfWindowController().onGatherIntoNewFolder(path("parent"), tooLong,
                                                                     {path("src/a.txt")});
    finishJobs();

    // The failure is logged under newFolder, with the folder itself as the item that failed and
    // not the source. It comes before any move, so the source stays, the parent holds what it held
    // and the history has no entry.
    EXPECT_TRUE(logged("KW_OP newFolder failed " + path("parent/") + tooLong +
                       " -> - err=Could not create the new folder: File name too long"));
    EXPECT_TRUE(exists(path("src/a.txt")));
    EXPECT_EQ(listFolder(path("parent")), std::vector<std::string>{".keep"});
    EXPECT_TRUE(history().empty());
}

} // namespace
} // namespace veltrip
