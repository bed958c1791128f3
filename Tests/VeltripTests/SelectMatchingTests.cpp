// Select Matching through the app's own handler: the items of a selection or a folder, the window's
// criteria and messages, and each action on the matches.
#include "AppJobsTest.h"
#include "UserAttributes.h"

#include "Veltrip/Rename/BatchRenameWindowController.h"
#include "Veltrip/Rename/RenameFeature.h"
#include "Veltrip/SmartSelect/SmartSelectFeature.h"
#include "Veltrip/SmartSelect/SmartSelectWindowController.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"

#include "VeltripCore/SmartSelect/SmartSelectCriteria.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace veltrip {
namespace {

using Paths = std::vector<std::string>;

// The real store, except that one path cannot be written.
class UnwritableTagStore : public TagStore {
public:
    explicit UnwritableTagStore(std::string unwritable) : unwritable_(std::move(unwritable)) {}
    // Only an exact match of the path string is refused; every other write goes on to the real
    // store. The returned text is the error that shows up in the log as err=Permission denied,
    // while no value means success.
    Error write(const std::string& path, const std::vector<std::string>& names) const override {
        if (path == unwritable_)
            return "Permission denied";
        return TagStore::write(path, names);
    }

private:
    std::string unwritable_;
};

// Reads the attribute directly and not through TagStore, so the tests compare the bytes as stored,
// such as Red,Work. No value comes back when the read fails, which covers a file without tags and
// also a value longer than the buffer. The size is passed on because the value has no terminating
// zero.
std::optional<std::string> rawTags(const std::string& path) {
    char buffer[4096];
    const ssize_t size = ::getxattr(path.c_str(), "user.xdg.tags", buffer, sizeof buffer);
    if (size < 0)
        return std::nullopt;
    return std::string(buffer, std::size_t(size));
}

class SelectMatchingTest : public testing::AppJobsTest {
protected:
    SmartSelectWindowController& window() { return delegate().smartSelect().smartSelectWindowController(); }

    // With no paths the target folder is what gets listed; with both, the paths win.
    void smartSelect(Paths paths, std::optional<std::string> target = std::nullopt) {
        send(VTCommand::Verb::smartSelect, std::move(paths), std::move(target));
    }

    // mkdir creates the last component only, so a parent such as f has to be made before f/sub.
    void makeFolder(const std::string& relative) { ASSERT_EQ(::mkdir(path(relative).c_str(), 0755), 0); }

    std::string status() { return window().statusText().toStdString(); }

    // The row is the position in the table as listed, and the column goes by its identifier, not
    // by the header text.
    QString cell(int row, const std::string& column) {
        return window().tableModel()->cellAt(row, column).text;
    }

    // Tags live in user extended attributes, which not every file system offers. Tests that write
    // them ask here first, so that a failure names the reason and does not turn up later as a
    // wrong tag.
    void requireUserAttributes() {
        auto problem = testing::userAttributeProblem(root());
        ASSERT_TRUE(problem.empty()) << problem;
    }
};

TEST_F(SelectMatchingTest, TheSelectionWinsOverTheFolderAndEachItemComesOnce) {
    // With neither paths nor a folder the command is logged and dropped, and the window stays
    // hidden.
    smartSelect({}, std::nullopt);
    EXPECT_TRUE(logged("smartSelect: no selection or target folder, ignored"));
    EXPECT_FALSE(window().window()->isVisible());

    makeFolder("f");
    writeFile(path("f/a.txt"), "a");
    writeFile(path("b.txt"), "b");
    // Five entries come down to two: the trailing slash and the leading space both lead back to
    // f/a.txt, and the empty one is dropped. The order of first appearance is kept, and the folder
    // given alongside plays no part.
    smartSelect({path("f/a.txt"), path("f/a.txt") + "/", " " + path("f/a.txt"), path("b.txt"), ""},
                path("f"));
    EXPECT_TRUE(logged("smartSelect: preview 2 item(s) scope=selection source=Finder selection"));
    EXPECT_TRUE(window().window()->isVisible());
    EXPECT_EQ(window().scopeText(), "Selection: 2 item(s)");
    EXPECT_EQ(window().plan().matchedPaths(), (Paths{path("f/a.txt"), path("b.txt")}));
    EXPECT_EQ(status(), "2 of 2 item(s) match. Actions apply only to matched rows.");

    // The form, the list and both button rows fit the window without overlapping, at its smallest too.
    QWidget* shown = window().window();
    // Both sizes are taken before the loop starts, so the first resize cannot change the second.
    for (const QSize size : {shown->size(), shown->minimumSize()}) {
        shown->resize(size);
        // The layout is settled by the event loop, so positions read before this could still
        // belong to the old size.
        QApplication::processEvents();
        const QTableView* table = window().tableView();
        // Both edges are mapped into the window's coordinates, since each widget's own start at
        // zero. The bottom of the list may touch the top of the button but not pass it.
        EXPECT_LE(table->mapTo(shown, QPoint(0, table->height())).y(),
                  window().addToShelfButton()->mapTo(shown, QPoint(0, 0)).y());
    }
}

TEST_F(SelectMatchingTest, AFolderListsHiddenItemsInOrderWithTheirFacts) {
    requireUserAttributes();
    makeFolder("f");
    makeFolder("f/sub");
    // Lies one level down, so it must not be counted: the listing has the folder's own four
    // entries and no more.
    writeFile(path("f/sub/inside.txt"), "not listed");
    writeFile(path("f/.DS_Store"), "");
    writeFile(path("f/file10.txt"), "ten");
    writeFile(path("f/file2.txt"), "two");
    // Written as Work, Blue and shown below as Blue, Work, so the tags column sorts the names
    // itself.
    ASSERT_EQ(TagStore().write(path("f/file2.txt"), {"Work", "Blue"}), std::nullopt);
    smartSelect({}, path("f") + "/");

    EXPECT_TRUE(logged("smartSelect: preview 4 item(s) scope=folder source=" + path("f")));
    EXPECT_EQ(window().scopeText(),
              QString::fromStdString("Current folder: " + path("f") + " \u00B7 4 item(s)"));
    ASSERT_EQ(window().tableModel()->rowCount(), 4);
    EXPECT_EQ(cell(0, "name"), ".DS_Store");
    // file2 comes before file10 because digits are compared as numbers; letter by letter, the 1
    // would put file10 first.
    EXPECT_EQ(cell(1, "name"), "file2.txt");
    EXPECT_EQ(cell(1, "tags"), "Blue, Work");
    EXPECT_EQ(cell(1, "size"), "3 bytes");
    EXPECT_EQ(cell(1, "kind"), "File");
    EXPECT_EQ(cell(1, "folder"), QString::fromStdString(path("f")));
    EXPECT_EQ(cell(1, "status"), "Matched");
    EXPECT_EQ(cell(2, "name"), "file10.txt");
    EXPECT_EQ(cell(3, "kind"), "Folder");
    // A folder shows no size at all, not a zero, though its date is filled in.
    EXPECT_EQ(cell(3, "size"), "");
    EXPECT_FALSE(cell(3, "modified").isEmpty());

    // A folder that cannot be listed gives a window without items, and every action says so.
    smartSelect({}, path("f/file2.txt"));
    EXPECT_EQ(window().scopeText(),
              QString::fromStdString("Current folder: " + path("f/file2.txt") + " \u00B7 0 item(s)"));
    EXPECT_EQ(status(), "0 of 0 item(s) match. Actions apply only to matched rows.");
    // Pointers to the window's member functions, so that one loop can run each action with the
    // message it should leave in the status line.
    const std::vector<std::pair<void (SmartSelectWindowController::*)(), std::string>> actions = {
        {&SmartSelectWindowController::selectInFinder, "No matched rows to select."},
        {&SmartSelectWindowController::addToShelf, "No matched rows to add."},
        {&SmartSelectWindowController::copyPaths, "No matched rows to copy."},
        {&SmartSelectWindowController::renamePreview, "No matched rows to rename."},
        {&SmartSelectWindowController::moveToDestination, "No matched rows to move."},
        {&SmartSelectWindowController::copyToDestination, "No matched rows to copy."},
        {&SmartSelectWindowController::applyTag, "No matched rows to tag."},
    };
    for (const auto& [action, message] : actions) {
        (window().*action)();
        EXPECT_EQ(status(), message);
    }
    // None of the actions got as far as the file manager or the folder chooser: the check for
    // matches comes before both.
    EXPECT_TRUE(workspace_.reveals().empty());
    EXPECT_TRUE(folders_.asked().empty());
}

TEST_F(SelectMatchingTest, CriteriaFilterAsTypedAndStayForTheNextShow) {
    makeFolder("one");
    // Exactly 2 MiB, which is above the 1.5 typed further down, while the other two files hold a
    // few bytes.
    writeFile(path("one/IMG_1.JPG"), std::string(2 * 1048576, 'x'));
    writeFile(path("one/img.png"), "small");
    writeFile(path("one/notes.txt"), "n");
    smartSelect({}, path("one"));

    // The pattern ignores case, so ^img takes IMG_1.JPG along with img.png.
    window().regexField()->setText("^img");
    EXPECT_EQ(window().plan().matchedPaths(), (Paths{path("one/IMG_1.JPG"), path("one/img.png")}));
    window().sizePopup()->setCurrentIndex(1);
    window().sizeField()->setText("1.5");
    // A megabyte is 1,048,576 bytes here, and 1.5 of them make 1,572,864.
    EXPECT_EQ(window().currentCriteria().sizeBytes, 1'572'864);
    EXPECT_EQ(window().plan().matchedPaths(), Paths{path("one/IMG_1.JPG")});
    EXPECT_EQ(status(), "1 of 3 item(s) match. Actions apply only to matched rows.");
    // A comma is no decimal point here: no size, so nothing passes the size condition.
    window().sizeField()->setText("1,5");
    EXPECT_EQ(window().currentCriteria().sizeBytes, std::nullopt);
    EXPECT_TRUE(window().plan().matchedPaths().empty());
    // A valid size again, since the field keeps its text and the second folder below is filtered
    // by it.
    window().sizeField()->setText("1");

    // An unclosed bracket does not compile as a pattern. The rows stay listed but are marked red,
    // and correcting the text brings the matches back without reopening the window.
    window().regexField()->setText("[");
    EXPECT_EQ(status(), "Regex is invalid. Fix the pattern before using result actions.");
    EXPECT_EQ(cell(0, "status"), "Invalid regex");
    EXPECT_EQ(window().tableModel()->cellAt(0, "name").tone, ToolTone::red);
    window().regexField()->setText("^img");
    EXPECT_EQ(cell(0, "status"), "Matched");

    window().closePanel();
    EXPECT_FALSE(window().window()->isVisible());
    // A closed window keeps none of its items until the next open brings its own.
    EXPECT_TRUE(window().plan().rows.empty());
    EXPECT_EQ(window().tableModel()->rowCount(), 0);
    makeFolder("two");
    // Holds exactly 1 MiB, the size typed before, so it matches only if the limit itself is
    // included.
    writeFile(path("two/img_big.jpeg"), std::string(1048576, 'y'));
    writeFile(path("two/img_small.jpeg"), "s");
    writeFile(path("two/other.jpeg"), std::string(1048576, 'z'));
    smartSelect({}, path("two"));
    EXPECT_EQ(window().regexField()->text(), "^img");
    EXPECT_EQ(window().sizePopup()->currentIndex(), 1);
    EXPECT_EQ(window().sizeField()->text(), "1");
    // Both kept conditions still apply: img_small.jpeg fails the size and other.jpeg fails the
    // pattern.
    EXPECT_EQ(window().plan().matchedPaths(), Paths{path("two/img_big.jpeg")});
    // The row header the closed window let go of is replaced by one that follows the rows, unseen.
    QHeaderView* rows = window().tableView()->verticalHeader();
    EXPECT_EQ(rows->count(), 3);
    EXPECT_TRUE(rows->isHidden());
    EXPECT_EQ(rows->sectionResizeMode(0), QHeaderView::Fixed);
}

TEST_F(SelectMatchingTest, MegabytesReadTheWholeTextTheCWay) {
    struct Case {
        std::string typed;
        std::optional<std::int64_t> bytes;
    };
    // Spaces and line breaks around the number are allowed, but anything else left over rejects
    // the text. Results are cut to whole bytes, so 0.0000001, about a tenth of a byte, gives 0, as
    // do negative input and nan. At the top, 8796093022208 is 2^43 and times 2^20 makes 2^63, one
    // more than a signed 64-bit integer holds. One megabyte less gives 2^63 - 2^20, which still
    // fits.
    const std::vector<Case> cases = {
        {"1.5", 1'572'864},
        {" 2 \n", 2'097'152},
        {"0.0000001", 0},
        {"-3", 0},
        {"nan", 0},
        {"1,5", std::nullopt},
        {"5 MB", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"inf", std::nullopt},
        {"1e300", std::nullopt},
        {"8796093022208", std::nullopt}, // 2^63 bytes
        {"8796093022207", 9'223'372'036'853'727'232},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartSelectWindowController::megabytes(c.typed), c.bytes) << c.typed;
}

TEST_F(SelectMatchingTest, CopyPathsPutsOneLinePerMatchAndNothingOnAnInvalidPattern) {
    writeFile(path("a"), "");
    writeFile(path("b"), "");
    writeFile(path("c"), "");
    smartSelect({path("a"), path("b"), path("c")});
    window().copyPaths();
    // Line breaks stand between the paths only, with none after the last.
    EXPECT_EQ(pasteboard_.string(), path("a") + "\n" + path("b") + "\n" + path("c"));
    EXPECT_EQ(status(), "Copied 3 matched path(s).");

    // A known text goes in first, so the check can tell a clipboard left alone from one that was
    // emptied.
    pasteboard_.setString("before");
    window().regexField()->setText("(");
    window().copyPaths();
    EXPECT_EQ(pasteboard_.string(), "before");
    EXPECT_EQ(status(), "No matched rows to copy.");
}

// The clipboard holds text: a name that is not UTF-8 would come out of it naming no file at all.
TEST_F(SelectMatchingTest, CopyPathsLeavesOutNamesThatAreNotUTF8WithANote) {
    makeFolder("f");
    writeFile(path("f/a"), "");
    // The byte ff never occurs in UTF-8. In the next name c3 opens a two-byte character that the
    // end of the name cuts short. Both are legal file names on Linux all the same.
    writeFile(path("f/bad\xff"), "");
    writeFile(path("f/c\xc3"), "");
    smartSelect({}, path("f"));
    pasteboard_.setString("before");
    window().copyPaths();
    EXPECT_EQ(pasteboard_.string(), path("f/a"));
    EXPECT_EQ(status(),
              "Copied 1 matched path(s). Left out 2 path(s) whose names aren't valid UTF-8, which the "
              "clipboard can't hold.");

    // With only such names matched nothing is copied, and the clipboard keeps what it held.
    window().nameField()->setText("bad");
    // Set once more, because the copy before left f/a there. The name filter finds the file even
    // though its name is not valid UTF-8.
    pasteboard_.setString("before");
    window().copyPaths();
    EXPECT_EQ(pasteboard_.string(), "before");
    EXPECT_EQ(
        status(),
        "Copied 0 matched path(s). Left out 1 path(s) whose names aren't valid UTF-8, which the clipboard "
        "can't hold.");
}

TEST_F(SelectMatchingTest, ApplyTagAddsTheTagOnceAndCountsOnlyWrites) {
    requireUserAttributes();
    writeFile(path("red"), "");
    ASSERT_EQ(TagStore().write(path("red"), {"Red", "Work"}), std::nullopt);
    writeFile(path("plain"), "");
    writeFile(path("locked"), "");
    // The tags above are written through a plain TagStore of their own; the refusing store is put
    // in place before the command that opens the window.
    tagStore_ = std::make_shared<UnwritableTagStore>(path("locked"));
    smartSelect({path("red"), path("plain"), path("locked")});

    // A tag made of spaces counts as no tag, and the check comes before any file is written.
    window().addTagField()->setText("  ");
    window().applyTag();
    EXPECT_EQ(status(), "Enter a tag before applying.");

    // The spaces around the tag are trimmed, and red is taken to be the same tag as Red. The first
    // file therefore keeps its two tags in their old spelling, while the untagged one gets the tag
    // as typed.
    window().addTagField()->setText(" red ");
    window().applyTag();
    EXPECT_EQ(rawTags(path("red")), "Red,Work");
    EXPECT_EQ(rawTags(path("plain")), "red");
    EXPECT_EQ(rawTags(path("locked")), std::nullopt);
    // The file that already carried the tag is part of the 2; only the refused write is left out.
    EXPECT_EQ(status(), "Tagged 2 of 3 matched item(s).");
    EXPECT_TRUE(logged("smartSelect: tag failed " + path("locked") + " tag=red err=Permission denied"));
    EXPECT_TRUE(logged("smartSelect: tagged 2/3 item(s) tag=red"));
    // rfind with position 0 tests only the start of a line, so this counts the lines that begin
    // with the failure text. There must be one, for the locked file alone.
    const auto lines = messages();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.rfind("smartSelect: tag failed", 0) == 0; }),
        1);
    // The facts were read again: the new tag shows, and the field keeps its text.
    EXPECT_EQ(cell(1, "tags"), "red");
    EXPECT_EQ(window().addTagField()->text(), " red ");
}

TEST_F(SelectMatchingTest, TheActionsRevealShelveRenameMoveAndCopyTheMatches) {
    makeFolder("src");
    makeFolder("dest");
    writeFile(path("src/a.jpg"), "a");
    writeFile(path("src/b.jpg"), "b");
    writeFile(path("src/c.txt"), "c");
    smartSelect({}, path("src"));
    // This filter stays in force for all the actions below, so c.txt must not turn up in any of
    // them.
    window().extensionField()->setText("jpg");
    const Paths jpgs = {path("src/a.jpg"), path("src/b.jpg")};

    window().selectInFinder();
    EXPECT_EQ(workspace_.reveals(), std::vector<Paths>{jpgs});

    window().addToShelfButton()->click();
    // The shelf is compared by path and in order, so it has to take the items in the order the
    // window lists them.
    std::vector<std::string> staged;
    for (const auto& item : delegate().shelf().shelfWindowController().model().items())
        staged.push_back(item.path);
    EXPECT_EQ(staged, jpgs);
    EXPECT_EQ(shelfShows(), 1);
    EXPECT_EQ(status(), "Added 2 matched item(s) to the Shelf.");

    window().renamePreview();
    auto& rename = delegate().rename().batchRenameWindowController();
    EXPECT_TRUE(rename.window()->isVisible());
    ASSERT_EQ(rename.sources().size(), 2u);
    EXPECT_EQ(rename.sources()[1].path, path("src/b.jpg"));

    // The chooser's answer is set before the action asks for it; no value stands for a cancelled
    // dialog.
    folders_.willChoose(std::nullopt);
    window().copyToDestination();
    // Waiting for jobs matters for the cancelled case too: had a copy been started by mistake, its
    // files would be in dest by the time of the check.
    finishJobs();
    EXPECT_TRUE(logged("copy: Choose Folder cancelled, ignored"));
    EXPECT_TRUE(listFolder(path("dest")).empty());

    folders_.willChoose(path("dest"));
    window().moveToDestination();
    finishJobs();
    EXPECT_EQ(listFolder(path("dest")), (Paths{"a.jpg", "b.jpg"}));
    // The file that did not match stays where it was.
    EXPECT_EQ(listFolder(path("src")), Paths{"c.txt"});
    EXPECT_EQ(history().front().kind, ActivityHistory::OperationKind::move);
    // The rows stay as they were until Refresh reads the items again.
    EXPECT_EQ(cell(0, "status"), "Matched");
    window().refresh();
    // The two moved files are gone from src and stop matching, while c.txt is still there but has
    // the wrong extension. That makes 0 of 3.
    EXPECT_EQ(cell(0, "status"), "Missing");
    EXPECT_EQ(status(), "0 of 3 item(s) match. Actions apply only to matched rows.");
    // This turns the condition round: the two missing paths are now the ones that match, and the
    // extension filter still applies to them.
    window().missingOnlyButton()->setChecked(true);
    EXPECT_EQ(window().plan().matchedPaths(), jpgs);
}

} // namespace
} // namespace veltrip
