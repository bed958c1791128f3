// The Shelf model's actions on the disk and the file manager: reveal, open, images, the Desktop copy,
// dropped images and reopening a set.
#include "EventCeiling.h"
#include "ShelfModelTest.h"

#include "VeltripCore/Channel/SharedPaths.h"

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::countInLog;
using Strings = std::vector<std::string>;

class ShelfFileActions : public testing::ShelfModelTest {
protected:
    // Only names the folder. A test that needs a Desktop makes it by writing some file into it,
    // and NoDesktopFolderIsLogged depends on it not being there otherwise.
    std::string desktop() const { return path("home/Desktop"); }
    std::set<std::string> allIDs() {
        std::set<std::string> ids;
        for (const auto& item : model().items())
            ids.insert(item.id);
        return ids;
    }
    // Lets every copy asked for so far end and its reveal arrive.
    void finishCopies() {
        bool done = false;
        // The copies end after copyToDesktop() has returned, so the main queue is pumped until
        // this callback has run. Checking the folder or the reveals without this wait would race
        // with the copying.
        model().afterDesktopCopies([&] { done = true; });
        ASSERT_TRUE(mainQueue_.pumpUntil([&] { return done; }, testing::eventCeiling));
    }
};

TEST_F(ShelfFileActions, CopiesToTheDesktopGetFreeNamesAndOneReveal) {
    // With "report.pdf" and "report copy.pdf" both taken, the next free name is "report copy
    // 2.pdf": the number starts at 2 and goes before the extension.
    writeFile(desktop() + "/report.pdf", "old");
    writeFile(desktop() + "/report copy.pdf", "older");
    writeFile(desktop() + "/Assets/old", "");
    writeFile(desktop() + "/notes", "");
    const std::string report = file("src/report.pdf");
    writeFile(path("src/Assets/inner/file.txt"), "deep");
    const std::string notes = file("src/notes");
    // "src/gone" is never created; it must be passed over without holding up the other three.
    model().add({report, path("src/Assets"), notes, path("src/gone")});

    model().copyToDesktop(allIDs());
    finishCopies();

    // file() writes a file's own relative name into it, so this content proves that the copy came
    // from src and that the older files kept theirs.
    EXPECT_EQ(readFile(desktop() + "/report copy 2.pdf"), "src/report.pdf");
    EXPECT_EQ(readFile(desktop() + "/Assets copy/inner/file.txt"), "deep");
    EXPECT_EQ(readFile(desktop() + "/notes copy"), "src/notes");
    EXPECT_EQ(readFile(desktop() + "/report.pdf"), "old");
    // One call reveals all three copies, in the order they have on the Shelf. allIDs() is a sorted
    // set, so the order cannot have come from the selection.
    EXPECT_EQ(workspace_.reveals(),
              (std::vector<Strings>{{desktop() + "/report copy 2.pdf", desktop() + "/Assets copy",
                                     desktop() + "/notes copy"}}));
    EXPECT_TRUE(logged("shelf desktop-copy: report copy 2.pdf"));
    EXPECT_TRUE(logged("shelf desktop-copy: Assets copy"));
}

TEST_F(ShelfFileActions, OnlyMissingItemsCopyNothingAndSayNothing) {
    // The Desktop has to exist here; without it the "no Desktop directory" line would be logged,
    // and the count below would find it.
    writeFile(desktop() + "/keep", "");
    model().add({path("gone")});
    model().copyToDesktop(allIDs());
    finishCopies();
    EXPECT_EQ(countInLog("shelf desktop-copy"), 0);
    EXPECT_TRUE(workspace_.reveals().empty());
}

TEST_F(ShelfFileActions, NoDesktopFolderIsLogged) {
    model().add({file("a")});
    model().copyToDesktop(allIDs());
    // Checked without finishCopies(): the line is written before copyToDesktop() returns.
    EXPECT_EQ(countInLog("shelf desktop-copy: no Desktop directory"), 1);
}

TEST_F(ShelfFileActions, AFolderHoldingTheDesktopIsRefused) {
    writeFile(desktop() + "/on-desktop", "");
    // Copying "home" or the Desktop itself onto the Desktop would copy a folder into its own
    // inside. Both are refused with a line each, and "a" is still copied.
    model().add({path("home"), desktop(), file("a")});
    model().copyToDesktop(allIDs());
    finishCopies();

    EXPECT_EQ(countInLog("shelf desktop-copy FAILED home: it holds the Desktop folder"), 1);
    EXPECT_EQ(countInLog("shelf desktop-copy FAILED Desktop: it holds the Desktop folder"), 1);
    EXPECT_EQ(listFolder(desktop()), (Strings{"a", "on-desktop"}));
    EXPECT_EQ(workspace_.reveals(), std::vector<Strings>{{desktop() + "/a"}});
}

TEST_F(ShelfFileActions, ANameTakenMeanwhileIsNeverReplaced) {
    // Built before the first call of model(), which makes a model only when there is none and so
    // keeps this one. The third service stands in for the copying step and lets the test act after
    // the name has been chosen.
    model_ = std::make_unique<ShelfModel>(
        store(),
        ShelfModel::Services{mainQueue_, workspace_, [this](const std::string& from, const std::string& to) {
                                 // Someone else puts a file there between the choice and the copy.
                                 writeFile(to, "theirs");
                                 // The real copy then meets the taken name and has to fail with
                                 // "File exists" instead of writing over it.
                                 return FileSystem::copy(from, to);
                             }});
    writeFile(desktop() + "/x", "");
    model().add({file("a")});
    model().copyToDesktop(allIDs());
    finishCopies();

    EXPECT_EQ(readFile(desktop() + "/a"), "theirs");
    EXPECT_EQ(countInLog("shelf desktop-copy FAILED a: File exists"), 1);
    // A copy that failed is not revealed, and with no other copy there is no reveal at all.
    EXPECT_TRUE(workspace_.reveals().empty());
}

TEST_F(ShelfFileActions, RevealAndOpenLeaveMissingItemsAlone) {
    const std::string a = file("a");
    model().add({a, path("gone")});
    // Both calls are made for the present and the missing item; the single entries below show that
    // the missing one never reached the file manager.
    for (const auto& item : model().items()) {
        model().reveal(item);
        model().openInFinder(item);
    }
    EXPECT_EQ(workspace_.reveals(), std::vector<Strings>{{a}});
    EXPECT_EQ(workspace_.opens(), Strings{a});
}

TEST_F(ShelfFileActions, ImagesByExtensionNeverFolders) {
    // The extension is compared without regard to case, but it is not enough alone:
    // "folder/photo.jpg" is a folder and "gone.png" does not exist.
    const struct {
        std::string path;
        bool image;
    } cases[] = {
        {file("shot.png"), true},   {file("photo.JPG"), true},    {file("vector.svg"), true},
        {file("notes.txt"), false}, {file("noextension"), false}, {path("folder/photo.jpg"), false},
        {path("gone.png"), false},
    };
    // Writing a file inside it is what makes "photo.jpg" a folder.
    writeFile(path("folder/photo.jpg/inside"), "");
    std::vector<std::string> all;
    for (const auto& c : cases)
        all.push_back(c.path);
    model().add(all);
    for (const auto& c : cases) {
        const auto item = *std::find_if(model().items().begin(), model().items().end(),
                                        [&](const Shelf::Item& i) { return i.path == c.path; });
        EXPECT_EQ(model().isImage(item), c.image) << c.path;
    }

    std::vector<Strings> asked;
    model().onImageTools = [&](const Strings& paths) { asked.push_back(paths); };
    // With no image among the chosen items the handler is not called, rather than being called
    // with an empty list.
    model().runImageTools({idOf(path("notes.txt")), idOf(path("folder/photo.jpg"))});
    EXPECT_TRUE(asked.empty());
    model().runImageTools(allIDs());
    EXPECT_EQ(asked, (std::vector<Strings>{{path("shot.png"), path("photo.JPG"), path("vector.svg")}}));
}

TEST_F(ShelfFileActions, DroppedImagesBecomeFilesOnTheShelf) {
    const auto first = model().addDroppedImage("png-bytes", "png");
    // The two calls may well fall in the same second, so the eight characters after the time have
    // to keep the names apart.
    const auto second = model().addDroppedImage("more-bytes", "png");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    const std::string folder = SharedPaths::appSupportDir() + "/Dropped Images/";
    for (const auto& stored : {*first, *second}) {
        EXPECT_EQ(stored.rfind(folder + "Dropped Image ", 0), 0u) << stored;
        // "Dropped Image yyyyMMdd-HHmmss XXXXXXXX.png"
        EXPECT_EQ(stored.size(),
                  folder.size() + std::string("Dropped Image 20250101-120000 ABCDEF12.png").size());
    }
    EXPECT_EQ(readFile(*first), "png-bytes");
    EXPECT_EQ(paths(), (Strings{*first, *second}));

    // The extension becomes part of the file name, so one that holds path separators is refused
    // before it can lead out of the folder.
    EXPECT_FALSE(model().addDroppedImage("x", "png/../../escape").has_value());
    std::filesystem::remove_all(folder);
    // A plain file where the folder belongs makes the save fail on the disk. With the refused
    // extension above, that makes the two log lines counted below.
    writeFile(SharedPaths::appSupportDir() + "/Dropped Images", "a plain file in the way");
    EXPECT_FALSE(model().addDroppedImage("x", "png").has_value());
    EXPECT_EQ(countInLog("shelf drop image save FAILED: "), 2);
    EXPECT_EQ(paths().size(), 2u);
}

TEST_F(ShelfFileActions, ReopeningASetOpensFoldersAndRevealsFilesTogether) {
    writeFile(path("one/x"), "");
    writeFile(path("two/y"), "");
    const ShelfSets::ShelfSet set(
        "S", "Work", {path("one"), file("f1"), path("gone"), path("two"), file("f2")}, Date{}, Date{});
    model().reopenWorkspace(set);
    EXPECT_EQ(workspace_.opens(), (Strings{path("one"), path("two")}));
    // Folders are opened one by one, while the files share a single reveal in the set's order. The
    // missing path only adds to the count in the log.
    EXPECT_EQ(workspace_.reveals(), (std::vector<Strings>{{path("f1"), path("f2")}}));
    EXPECT_TRUE(logged("shelf set: reopen open=2 reveal=2 missing=1"));

    model().reopenWorkspace(ShelfSets::ShelfSet("V", "Vanished", {path("gone")}, Date{}, Date{}));
    EXPECT_TRUE(logged("shelf set: reopen open=0 reveal=0 missing=1"));
    // Still the one reveal from before: a set with no files left does not cause an empty one.
    EXPECT_EQ(workspace_.reveals().size(), 1u);
    // Reopening works on the file manager alone and puts nothing on the Shelf.
    EXPECT_TRUE(model().items().empty());
}

} // namespace
} // namespace veltrip
