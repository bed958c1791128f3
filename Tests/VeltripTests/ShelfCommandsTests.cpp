// The Shelf's commands through the delegate: staging from the menu program, and the staged files moved
// or copied into the file manager's folder.
#include "AppJobsTest.h"

#include "Veltrip/Shelf/ShelfFeature.h"

namespace veltrip {
namespace {

using Strings = std::vector<std::string>;

// Sends menu commands to the delegate and checks the outcome in the Shelf's model, the log and the
// files on disk. Each test first writes its source or destination files, then stages paths or
// names a folder through `send`, whose last argument is the menu's folder or nullopt when there is
// none. The staged rows are read back as plain paths, in the model's order.
class ShelfCommands : public testing::AppJobsTest {
protected:
    // Looked up afresh on each call, so that after restartDelegate() the checks read the new
    // delegate's model and not the old one.
    ShelfModel& model() { return delegate().shelf().shelfWindowController().model(); }
    Strings staged() {
        Strings paths;
        for (const auto& item : model().items())
            paths.push_back(item.path);
        return paths;
    }
};

TEST_F(ShelfCommands, AddToShelfStagesPathsThatSurviveARestart) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("src/b.txt"), "beta");
    // Four arguments come down to two paths: the one ending in a newline counts as the same a.txt,
    // and the blank one is dropped.
    send(VTCommand::Verb::addToShelf, {path("src/a.txt"), path("src/a.txt") + "\n", path("src/b.txt"), " "},
         std::nullopt);

    EXPECT_TRUE(logged("shelf: added/requested 2 path(s)"));
    EXPECT_EQ(staged(), (Strings{path("src/a.txt"), path("src/b.txt")}));
    EXPECT_TRUE(delegate().shelf().shelfWindowController().panel().isVisible());
    EXPECT_TRUE(logged("shelf attach: explicit show with fallback frame"));
    // `auto` makes a copy, so the list outlives the delegate that is replaced next.
    const auto items = model().items();

    restartDelegate();
    EXPECT_EQ(model().items(), items);

    send(VTCommand::Verb::addToShelf, {" ", "\n"}, std::nullopt);
    EXPECT_EQ(messages().back(), "shelf: no paths, ignored");
    send(VTCommand::Verb::addToShelf, {path("src/a.txt")}, std::nullopt);
    const auto lines = messages();
    // Staging a.txt again is still logged as one requested path, but the items stay as they were,
    // with no second row.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "shelf: added/requested 1 path(s)"), 1);
    EXPECT_EQ(model().items(), items);
}

TEST_F(ShelfCommands, ShowShelfDocksTowardTheMenusFolder) {
    writeFile(path("dest/.keep"), "");
    send(VTCommand::Verb::showShelf, {}, path("dest"));
    ShelfWindowController& shelf = delegate().shelf().shelfWindowController();
    EXPECT_TRUE(shelf.panel().isVisible());
    // With no file-manager window in sight, the menu's folder is where the staged files would go.
    ASSERT_TRUE(model().activeDestination());
    EXPECT_EQ(model().activeDestination()->path, path("dest"));
    send(VTCommand::Verb::showShelf, {}, std::nullopt);
    EXPECT_EQ(shelfShows(), 2);
    // A show without a folder clears the destination that the earlier show had set.
    EXPECT_FALSE(model().activeDestination());
}

TEST_F(ShelfCommands, MoveShelfHereMovesTheStagedFilesAndTakesThemOff) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("src/b.txt"), "beta");
    writeFile(path("dest/.keep"), "");
    // src/gone is never written, yet it is staged like the others.
    send(VTCommand::Verb::addToShelf, {path("src/a.txt"), path("src/b.txt"), path("src/gone")}, std::nullopt);

    send(VTCommand::Verb::moveToCurrentFolder, {}, path("dest"));
    EXPECT_EQ(readFile(path("dest/a.txt")), "alpha");
    EXPECT_EQ(readFile(path("dest/b.txt")), "beta");
    EXPECT_FALSE(exists(path("src/a.txt")));
    // Only the files that were moved leave the Shelf; the path with no file behind it keeps its
    // row.
    EXPECT_EQ(staged(), Strings{path("src/gone")});
    // The saved list must match the model after the move, or a restart would bring the moved rows
    // back.
    EXPECT_EQ(Shelf::load(Shelf::storeURL()), model().items());
}

TEST_F(ShelfCommands, CopyShelfHereCopiesOnlyTheSelectionAndKeepsIt) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("src/b.txt"), "beta");
    writeFile(path("dest/.keep"), "");
    send(VTCommand::Verb::addToShelf, {path("src/a.txt"), path("src/b.txt")}, std::nullopt);
    // Index 1 is b.txt, the second path staged, so a.txt must stay out of the copy.
    model().select({model().items()[1].id});

    send(VTCommand::Verb::copyToCurrentFolder, {}, path("dest"));
    EXPECT_EQ(listFolder(path("dest")), (Strings{".keep", "b.txt"}));
    EXPECT_EQ(staged(), (Strings{path("src/a.txt"), path("src/b.txt")}));
    EXPECT_TRUE(
        logged("shelf transfer: plan scope=selected paths=[\"" + path("src/b.txt") + "\"] missing=[]"));
}

} // namespace
} // namespace veltrip
