// Tidy Folder through the app's own handler: the window over a real folder's plan, and the tidy job
// with its bucket folders, conflict alert, cancel, history, notice and undo.
#include "AppJobsTest.h"

#include "Veltrip/Tidy/TidyFeature.h"
#include "Veltrip/Tidy/TidyWindowController.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripPlatform/LogLine.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using Names = std::vector<std::string>;

// Gives the link's own text without following it. Anything that cannot be read as a link gives
// "(no link)", so a failed comparison says what was found; a text over 511 bytes would be cut.
std::string linkText(const std::string& path) {
    char text[512] = {};
    const ssize_t length = ::readlink(path.c_str(), text, sizeof text - 1);
    return length < 0 ? std::string("(no link)") : std::string(text, std::size_t(length));
}

// A folder in which no name can be made, renamed or removed until released (the file-system
// flag, which binds root as well).
class ImmutableFolder {
public:
    // The descriptor stays open for the life of the object, since setting and clearing the flag
    // both go through it.
    explicit ImmutableFolder(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY)) {
        int flags = 0;
        // Each step runs only if the one before it worked. The flag is added to those just read,
        // so the folder's other flags survive. Setting it takes a privilege and a file system that
        // knows it, and a refusal leaves locked_ false.
        locked_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
                  (flags |= FS_IMMUTABLE_FL, ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
    }
    // Clears the flag even when a test leaves early, as otherwise the folder's contents could not
    // be removed.
    ~ImmutableFolder() {
        release();
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time and could unlock the folder under the
    // first.
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    explicit operator bool() const { return locked_; }
    // May be called before the destructor does so: the second call finds locked_ false and leaves
    // the flags alone.
    void release() {
        int flags = 0;
        if (locked_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            // Flags are read again and one bit is cleared, so whatever else is set on the folder
            // stays.
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        locked_ = false;
    }

private:
    int fd_;
    bool locked_ = false;
};

// The commands go through the app's delegate, so a test covers the whole way from the message to
// the window, the job, the log and the history.
class TidyFolderTest : public testing::AppJobsTest {
protected:
    TidyWindowController& window() { return delegate().tidy().tidyWindowController(); }

    // The selection is the same in each test; the folder to tidy comes from the target.
    void tidyFolder(std::optional<std::string> target) {
        send(VTCommand::Verb::tidyFolder, {path("selected")}, std::move(target));
    }

    // Clicks Tidy and lets the job run to its end.
    void clickTidy() {
        // The click queues the job, and finishJobs runs what is queued. Where the click is refused
        // there is nothing to run.
        window().tidyButton()->click();
        finishJobs();
    }

    // Makes one level, so parents come first. A failed assertion in a helper ends the helper and
    // marks the test failed, but the test itself goes on.
    void makeFolder(const std::string& relative) { ASSERT_EQ(::mkdir(path(relative).c_str(), 0755), 0); }

    QString cell(int row, const std::string& column) {
        return window().tableModel()->cellAt(row, column).text;
    }

    // The box belongs to column 0, and its state comes from the model as an integer.
    bool checked(int row) {
        const auto* model = window().tableModel();
        return model->data(model->index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
    }

    // Sets the state through the model's setData, the way a view does for a click on the box, so
    // the window's counts have to follow the model.
    void clickBox(int row, bool on) {
        auto* model = window().tableModel();
        ASSERT_TRUE(
            model->setData(model->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }

    // For lines whose end the test cannot know or does not care about, such as a destination or an
    // error text.
    static bool loggedStart(const std::string& prefix) {
        const auto lines = messages();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
};

TEST_F(TidyFolderTest, CommandsWithoutAFolderOpenNothing) {
    tidyFolder(std::nullopt);
    EXPECT_TRUE(logged("tidyFolder: no target folder, ignored"));
    writeFile(path("file"), "");
    tidyFolder(path("file"));
    EXPECT_TRUE(logged("tidyFolder: " + path("file") + " is not an existing directory, ignored"));
    // The slash and the blank after it are dropped before the folder is looked up, so the log
    // names the plain path.
    tidyFolder(path("gone") + "/ ");
    EXPECT_TRUE(logged("tidyFolder: " + path("gone") + " is not an existing directory, ignored"));
    EXPECT_FALSE(window().window()->isVisible());
}

TEST_F(TidyFolderTest, TheWindowShowsBucketsCountsAndWhatStays) {
    makeFolder("Projects");
    makeFolder("Projects/sub");
    writeFile(path("Projects/.DS_Store"), "");
    // Hidden wins over the extension: this file stays in place and does not count as an image.
    writeFile(path("Projects/.hidden.png"), "");
    writeFile(path("Projects/photo.png"), "");
    writeFile(path("Projects/notes.txt"), "");
    writeFile(path("Projects/more.md"), "");
    // Sent with a slash at the end, which must not reach the title, the stored folder or the log.
    tidyFolder(path("Projects") + "/");

    // Three can move: one image and two documents. The three skipped are the sub-folder and the
    // two hidden files.
    EXPECT_TRUE(logged("tidyFolder: " + path("Projects") + " movable=3 buckets=2 skipped=3"));
    EXPECT_TRUE(window().window()->isVisible());
    EXPECT_EQ(window().titleText(), QString("Tidy \u201CProjects\u201D"));
    EXPECT_EQ(window().folder(), path("Projects"));
    ASSERT_EQ(window().tableModel()->rowCount(), 2);
    EXPECT_EQ(cell(0, "kind"), "Images");
    EXPECT_EQ(cell(0, "count"), "1");
    EXPECT_EQ(cell(0, "destination"), "Images/");
    EXPECT_EQ(cell(1, "kind"), "Documents");
    EXPECT_EQ(cell(1, "count"), "2");
    EXPECT_TRUE(checked(0));
    EXPECT_TRUE(checked(1));
    EXPECT_EQ(window().statusText(),
              "Move 3 items into 2 folders. 3 items (sub-folders, hidden files) left in place.");
    EXPECT_FALSE(window().isEmptyStateVisible());

    // Unticking Documents takes away its two items and its folder, so 3 into 2 becomes 1 into 1.
    // The number left in place counts what the plan skipped, not what was unticked.
    clickBox(1, false);
    EXPECT_EQ(window().statusText(),
              "Move 1 item into 1 folder. 3 items (sub-folders, hidden files) left in place.");
    clickBox(0, false);
    EXPECT_EQ(window().statusText(),
              "Move 0 items into 0 folders. 3 items (sub-folders, hidden files) left in place.");
    EXPECT_FALSE(window().tidyButton()->isEnabled());
    // Return presses nothing while Tidy is off.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window().window(), &enter);
    EXPECT_TRUE(window().window()->isVisible());
    // One ticked bucket is enough to turn Tidy on again, and ticking it does not bring back the
    // other.
    clickBox(0, true);
    EXPECT_TRUE(window().tidyButton()->isEnabled());
    EXPECT_FALSE(checked(1));

    // A new show keeps every bucket again.
    tidyFolder(path("Projects"));
    EXPECT_TRUE(checked(1));
    EXPECT_EQ(window().includedBuckets().size(), 2u);

    // Escape closes without tidying.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window().window(), &escape);
    EXPECT_FALSE(window().window()->isVisible());
    EXPECT_TRUE(exists(path("Projects/photo.png")));
    // The opening command logs lines starting with "tidyFolder: ", which this prefix does not
    // match, so a hit would mean that a job was started.
    EXPECT_FALSE(loggedStart("tidy: "));
}

TEST_F(TidyFolderTest, AFolderOfOnlyFoldersAndHiddenFilesShowsTheEmptyState) {
    makeFolder("Tidy");
    makeFolder("Tidy/inner");
    writeFile(path("Tidy/.DS_Store"), "");
    tidyFolder(path("Tidy"));
    EXPECT_TRUE(window().window()->isVisible());
    EXPECT_TRUE(window().isEmptyStateVisible());
    EXPECT_FALSE(window().tidyButton()->isEnabled());
    EXPECT_EQ(window().statusText(),
              "Nothing to tidy - this folder has no loose files to sort. Sub-folders and "
              "hidden files are always left in place.");
    // A direct call gets past the disabled button. The window staying open shows that it was
    // turned down, as an accepted tidy closes it.
    window().tidy();
    EXPECT_TRUE(window().window()->isVisible());
}

TEST_F(TidyFolderTest, TidySortsFilesIntoBucketFoldersAndUndoPutsThemBack) {
    // One file for each of six buckets. The screenshot is known by its name although it is a png,
    // "JPG" counts in capitals, and README, having no extension, goes to Other.
    makeFolder("mix");
    for (const auto* name : {"Screenshot 2024-05-01 at 10.00.00.png", "photo.JPG", "report.pdf",
                             "archive.tar.gz", "README", "song.mp3"})
        writeFile(path("mix/") + name, name);
    makeFolder("mix/keep");
    tidyFolder(path("mix"));
    clickTidy();

    EXPECT_FALSE(window().window()->isVisible());
    EXPECT_TRUE(logged("tidy: " + path("mix") + " buckets=6"));
    // Six bucket folders and the old sub-folder: no loose file is left, and "keep" was not sorted
    // into anything.
    EXPECT_EQ(listFolder(path("mix")),
              (Names{"Archives", "Audio", "Documents", "Images", "Other", "Screenshots", "keep"}));
    EXPECT_EQ(readFile(path("mix/Images/photo.JPG")), "photo.JPG");
    EXPECT_EQ(listFolder(path("mix/Screenshots")), Names{"Screenshot 2024-05-01 at 10.00.00.png"});
    EXPECT_EQ(listFolder(path("mix/Archives")), Names{"archive.tar.gz"});
    EXPECT_TRUE(logged("KW_OP tidy completed " + path("mix/README") + " -> " + path("mix/Other/README")));
    EXPECT_TRUE(logged("KW_OP tidy DONE 6/6 completed"));

    const auto entries = history();
    // Six buckets make a single history entry, so one Undo takes back the whole tidy.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, ActivityHistory::OperationKind::move);
    EXPECT_EQ(entries[0].destination, path("mix"));
    EXPECT_EQ(entries[0].items.size(), 6u);
    EXPECT_TRUE(logged("activity: recorded move " + entries[0].resultLine() + " dest=" + path("mix")));

    auto& hud = delegate().jobSteps().resultHUDWindowController();
    ASSERT_TRUE(hud.undoButtonVisible());
    // Undo is queued as a job as well, so nothing has moved back until finishJobs has run.
    hud.performUndo();
    finishJobs();
    for (const auto* name : {"Screenshot 2024-05-01 at 10.00.00.png", "photo.JPG", "report.pdf",
                             "archive.tar.gz", "README", "song.mp3"})
        EXPECT_EQ(readFile(path("mix/") + name), name);
    // The bucket folders it made go with it.
    EXPECT_EQ(listFolder(path("mix")),
              (Names{"README", "Screenshot 2024-05-01 at 10.00.00.png", "archive.tar.gz", "keep", "photo.JPG",
                     "report.pdf", "song.mp3"}));
    EXPECT_TRUE(logged("activity: removed the empty folder " + path("mix/Images")));
}

TEST_F(TidyFolderTest, UndoRemovesOnlyTheFoldersTheTidyMadeAndOnlyWhileEmpty) {
    makeFolder("u");
    // There before the tidy and empty, so it shows that an empty bucket folder is not reason
    // enough for Undo to remove it.
    makeFolder("u/Documents");
    writeFile(path("u/a.txt"), "a");
    writeFile(path("u/b.png"), "b");
    writeFile(path("u/c"), "c");
    tidyFolder(path("u"));
    clickTidy();
    ASSERT_EQ(history().size(), 1u);
    // Documents was used but not made by this tidy, so it is missing from the list Undo works
    // from.
    EXPECT_EQ(history().front().createdFolders, (Names{path("u/Images"), path("u/Other")}));
    // Something the user put into a bucket folder since keeps that folder.
    writeFile(path("u/Other/new"), "new");

    delegate().jobSteps().resultHUDWindowController().performUndo();
    finishJobs();
    EXPECT_EQ(listFolder(path("u")), (Names{"Documents", "Other", "a.txt", "b.png", "c"}));
    // The file "c" went back, and the newcomer alone is what keeps the folder.
    EXPECT_EQ(listFolder(path("u/Other")), Names{"new"});
    EXPECT_TRUE(listFolder(path("u/Documents")).empty());
}

TEST_F(TidyFolderTest, AMovedLinkKeepsLeadingToItsFileAndUndoPutsItsTextBack) {
    struct Case {
        std::size_t button; // the answer for the photo, which meets another photo.jpg in Images
        std::string photoAfterTidy;
        std::string linkTextAfterTidy;
    };
    const std::vector<Case> cases = {
        {2, "l/photo.jpg", "../photo.jpg"},         // Skip: the photo stays where it was
        {0, "l/Images/photo 2.jpg", "photo 2.jpg"}, // Keep Both: it moved beside the other one
    };
    makeFolder("shared");
    writeFile(path("shared/r.pdf"), "report");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Both cases use the same paths, so the folder is built anew. The earlier history and log
        // lines remain.
        ASSERT_EQ(std::system(("rm -rf '" + path("l") + "'").c_str()), 0);
        makeFolder("l");
        makeFolder("l/Images");
        // The contents differ, so reading through the link later tells which of the two photos it
        // leads to.
        writeFile(path("l/Images/photo.jpg"), "someone else's");
        writeFile(path("l/photo.jpg"), "mine");
        ASSERT_EQ(::symlink("photo.jpg", path("l/link_to_photo.jpg").c_str()), 0);
        // A link's text is read from the folder the link is in. One level further down, in
        // Documents, the same file needs "../../shared/r.pdf".
        ASSERT_EQ(::symlink("../shared/r.pdf", path("l/report.pdf").c_str()), 0);
        // One answer is enough, as photo.jpg is the one name that meets another in its bucket.
        alerts_.willAnswer(c.button);
        tidyFolder(path("l"));
        clickTidy();

        EXPECT_EQ(readFile(path(c.photoAfterTidy)), "mine");
        // The link moves to Images in both cases, but its text depends on where the photo ended
        // up. A skipped photo is one level up, "../photo.jpg"; a kept one is a neighbour under its
        // new name, "photo 2.jpg". The text can therefore be settled only after the alert's
        // answer.
        EXPECT_EQ(linkText(path("l/Images/link_to_photo.jpg")), c.linkTextAfterTidy);
        // Opening the link follows it, so this proves that it leads to the right file, whatever
        // its text.
        EXPECT_EQ(readFile(path("l/Images/link_to_photo.jpg")), "mine");
        EXPECT_EQ(linkText(path("l/Documents/report.pdf")), "../../shared/r.pdf");
        EXPECT_EQ(readFile(path("l/Documents/report.pdf")), "report");
        EXPECT_TRUE(logged("tidy: link " + path("l/Images/link_to_photo.jpg") + " now leads to " +
                           c.linkTextAfterTidy + " (was photo.jpg)"));

        delegate().jobSteps().resultHUDWindowController().performUndo();
        finishJobs();
        EXPECT_EQ(linkText(path("l/link_to_photo.jpg")), "photo.jpg");
        EXPECT_EQ(readFile(path("l/link_to_photo.jpg")), "mine");
        EXPECT_EQ(linkText(path("l/report.pdf")), "../shared/r.pdf");
        EXPECT_EQ(readFile(path("l/Images/photo.jpg")), "someone else's");
        // Images stays because it was there before, while Documents, made by the tidy, is gone
        // again.
        EXPECT_EQ(listFolder(path("l")), (Names{"Images", "link_to_photo.jpg", "photo.jpg", "report.pdf"}));
    }
}

// A link's text is the user's own: one that still leads to its file after the tidy stays as it
// was, and the Undo writes back byte for byte the text the tidy replaced.
TEST_F(TidyFolderTest, UndoPutsALinksTextBackByteForByte) {
    makeFolder("dot");
    writeFile(path("dot/real.jpg"), "real");
    ASSERT_EQ(::symlink("./real.jpg", path("dot/pic.jpg").c_str()), 0); // goes to Images with it
    ASSERT_EQ(::symlink("./real.jpg", path("dot/link").c_str()), 0);    // goes to Other
    tidyFolder(path("dot"));
    clickTidy();
    // The link and its file moved together, so the old text still works and is not replaced by a
    // shorter one.
    EXPECT_EQ(linkText(path("dot/Images/pic.jpg")), "./real.jpg");
    EXPECT_EQ(linkText(path("dot/Other/link")), "../Images/real.jpg");
    EXPECT_EQ(readFile(path("dot/Other/link")), "real");
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    // The old text is recorded only for the link that was rewritten. The other items carry none,
    // which tells Undo to leave their text alone.
    for (const auto& item : entries[0].items)
        EXPECT_EQ(item.linkText,
                  item.source == path("dot/link") ? std::optional<std::string>("./real.jpg") : std::nullopt)
            << item.source;

    delegate().jobSteps().resultHUDWindowController().performUndo();
    finishJobs();
    // A path worked out afresh would be "real.jpg". The leading "./" can come back only from the
    // recorded text.
    EXPECT_EQ(linkText(path("dot/link")), "./real.jpg");
    EXPECT_EQ(linkText(path("dot/pic.jpg")), "./real.jpg");
    EXPECT_EQ(readFile(path("dot/link")), "real");
    EXPECT_EQ(listFolder(path("dot")), (Names{"link", "pic.jpg", "real.jpg"}));
}

// Undo history on a file system of bytes: a name that is not UTF-8 costs no entry.
TEST_F(TidyFolderTest, ATidyOfANameThatIsNotUTF8IsRecordedAndUndone) {
    // A lone E9 byte is not valid UTF-8, and FF, used in a file name below, cannot occur in it at
    // all. Linux takes both in names.
    const std::string folder = path("Fotos \xE9t\xE9");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    writeFile(folder + "/bad\xFF.txt", "bad");
    writeFile(folder + "/ok.png", "ok");
    // Eleven files and the two above make the 13 that the log lines name.
    for (int i = 0; i < 11; ++i)
        writeFile(folder + "/n" + std::to_string(i) + ".md", "n");
    // An earlier entry that must survive it.
    makeFolder("earlier");
    writeFile(path("earlier/x.pdf"), "x");
    tidyFolder(path("earlier"));
    clickTidy();

    tidyFolder(folder);
    clickTidy();
    // The log writes the name's odd bytes as escapes it can be read back from.
    EXPECT_TRUE(
        logged(LogLine::escapingControlCharacters("activity: recorded move 13 completed dest=" + folder)));
    const auto entries = history();
    // The newest entry comes first. An entry that spoiled the stored history would show here as a
    // wrong count.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].destination, folder);
    EXPECT_EQ(entries[1].destination, path("earlier"));
    std::vector<std::string> sources;
    for (const auto& item : entries[0].items)
        sources.push_back(item.source);
    // The source must come back with its odd byte unchanged, or Undo would look for a file that
    // does not exist.
    EXPECT_NE(std::find(sources.begin(), sources.end(), folder + "/bad\xFF.txt"), sources.end());

    // The Activity History window lists it after a fresh read, and its Undo puts every file back.
    auto& window = delegate().activity().activityHistoryWindowController();
    // Reads the stored history again, so the list does not rest on what the window held before.
    window.reload();
    ASSERT_EQ(window.entries().size(), 2u);
    EXPECT_TRUE(window.undoButton()->isEnabled());
    // No row is picked by the test: after the reload the button is already on, and it acts on the
    // newest entry.
    window.undoButton()->click();
    finishJobs();
    EXPECT_EQ(readFile(folder + "/bad\xFF.txt"), "bad");
    EXPECT_EQ(readFile(folder + "/ok.png"), "ok");
    EXPECT_FALSE(exists(folder + "/Documents"));
    EXPECT_TRUE(logged("KW_OP undo DONE 13/13 completed"));
}

// A history the file does not take is never said to be recorded.
TEST_F(TidyFolderTest, AHistoryWriteThatFailsIsLoggedAsNotRecorded) {
    makeFolder("w");
    writeFile(path("w/a.txt"), "a");
    tidyFolder(path("w"));
    const std::string support = SharedPaths::appSupportDir();
    // The log has to exist before the folder is locked, since appending to a file still works
    // there and creating one does not.
    ASSERT_TRUE(exists(support + "/veltrip.log"));
    // No new name can be made in the support folder (the log is appended to as it is).
    ImmutableFolder locked(support);
    // Setting the flag needs a privilege that ordinary users lack, so the test is skipped where it
    // cannot be set.
    if (!locked)
        GTEST_SKIP() << "cannot make a folder immutable here";
    clickTidy();
    // The lock covers the tidy and its history write; the Undo below runs with the folder as
    // usual.
    locked.release();

    // The reason follows in brackets and is the system's own text, so the check ends at the
    // opening bracket.
    EXPECT_TRUE(loggedStart("activity: could not record move 1 completed dest=" + path("w") + " ("));
    EXPECT_FALSE(loggedStart("activity: recorded "));
    EXPECT_TRUE(history().empty());
    // The notice still offers Undo from the entry it holds.
    auto& hud = delegate().jobSteps().resultHUDWindowController();
    ASSERT_TRUE(hud.undoButtonVisible());
    hud.performUndo();
    finishJobs();
    EXPECT_EQ(readFile(path("w/a.txt")), "a");
}

TEST_F(TidyFolderTest, AnExistingBucketFolderIsUsedAndItsConflictsAskTheAlert) {
    struct Case {
        // The index of the alert's button: 0 keeps both, 1 replaces, 2 skips and 3 cancels.
        std::size_t button;
        std::string inImages; // photo.png in Images afterwards
        // Whether the moved file was put beside the old one as "photo 2.png".
        bool keptBoth;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {0, "old", true, "completed"},
        {1, "new", false, "completed"},
        {2, "old", false, "skippedByUser"},
        {3, "old", false, "cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // A folder of its own for each case. The alerts add up over the loop, so they are counted
        // from alertsBefore.
        const std::string folder = "case" + std::to_string(c.button);
        makeFolder(folder);
        makeFolder(folder + "/Images");
        writeFile(path(folder + "/Images/photo.png"), "old");
        writeFile(path(folder + "/photo.png"), "new");
        // In the same bucket as the conflict, to show whether the rest of that bucket goes on;
        // notes.txt below does the same for the next bucket.
        writeFile(path(folder + "/other.gif"), "gif");
        writeFile(path(folder + "/notes.txt"), "txt");
        const auto alertsBefore = alerts_.shown().size();
        alerts_.willAnswer(c.button);
        tidyFolder(path(folder));
        clickTidy();

        ASSERT_EQ(alerts_.shown().size(), alertsBefore + 1);
        EXPECT_EQ(alerts_.shown().back().messageText, "“photo.png” already exists in “Images”");
        EXPECT_EQ(readFile(path(folder + "/Images/photo.png")), c.inImages);
        EXPECT_EQ(exists(path(folder + "/Images/photo 2.png")), c.keptBoth);
        // The part after the arrow differs with the answer, so the check stops there.
        EXPECT_TRUE(loggedStart("KW_OP tidy " + c.outcome + " " + path(folder + "/photo.png") + " -> "));
        // Cancel in the alert ends only that bucket's run: the next bucket still moves.
        EXPECT_EQ(exists(path(folder + "/Images/other.gif")), c.outcome != "cancelled");
        EXPECT_TRUE(exists(path(folder + "/Documents/notes.txt")));
        EXPECT_EQ(history().front().destination, path(folder));
    }
}

TEST_F(TidyFolderTest, AFileOrALinkAtABucketsNameFailsThatBucketOnly) {
    makeFolder("outside");
    makeFolder("t");
    // A plain file holds the name the Documents bucket needs, so its folder cannot be made.
    writeFile(path("t/Documents"), "a plain file");
    // A link to a real folder. Following it would put c.png outside the folder being tidied, so
    // the name counts as taken, just as with the plain file.
    ASSERT_EQ(::symlink(path("outside").c_str(), path("t/Images").c_str()), 0);
    writeFile(path("t/a.txt"), "a");
    writeFile(path("t/b.pdf"), "b");
    writeFile(path("t/c.png"), "c");
    writeFile(path("t/d.zip"), "d");
    tidyFolder(path("t"));
    // The file "Documents" has no extension of its own: it is one of the loose files, for Other.
    ASSERT_EQ(window().plan().buckets.size(), 4u);
    // Other comes last. When the Documents bucket has its turn, the file of that name is still in
    // the way, so a.txt and b.pdf fail even though the name is free by the end.
    EXPECT_EQ(window().plan().buckets[3].folderName, "Other");
    clickTidy();
    // The window closed with Tidy: its plan went with it, the job has its own.
    EXPECT_TRUE(window().plan().buckets.empty());

    // Nothing went through the link.
    EXPECT_TRUE(listFolder(path("outside")).empty());
    EXPECT_EQ(readFile(path("t/c.png")), "c");
    EXPECT_EQ(readFile(path("t/a.txt")), "a");
    EXPECT_EQ(readFile(path("t/Other/Documents")), "a plain file");
    EXPECT_EQ(readFile(path("t/Archives/d.zip")), "d");
    // Making a directory fails with "File exists" for a link too, even one that leads to a folder.
    EXPECT_TRUE(logged("tidy: createDirectory FAILED " + path("t/Images") + ": File exists"));
    EXPECT_TRUE(logged("tidy: createDirectory FAILED " + path("t/Documents") + ": File exists"));
    EXPECT_TRUE(logged("KW_OP tidy failed " + path("t/c.png") +
                       " -> - err=Could not create the Images folder: File exists"));
    EXPECT_TRUE(logged("KW_OP tidy failed " + path("t/a.txt") +
                       " -> - err=Could not create the Documents folder: File exists"));
    // One folder that cannot be made is reported once for each file meant for it, so each file has
    // its own line and reason.
    EXPECT_TRUE(logged("KW_OP tidy failed " + path("t/b.pdf") +
                       " -> - err=Could not create the Documents folder: File exists"));
    // The zip and the file "Documents" moved; a.txt, b.pdf and c.png did not.
    EXPECT_TRUE(logged("KW_OP tidy DONE 2/5 completed"));
    // Failed items are recorded along with those that moved.
    EXPECT_EQ(history().front().items.size(), 5u);
}

TEST_F(TidyFolderTest, CancelDuringTheSecondBucketStopsBeforeTheThird) {
    makeFolder("c");
    makeFolder("c/Documents");
    // The conflict that stops the job in the second bucket, after Images and before Other.
    writeFile(path("c/Documents/b.txt"), "old");
    writeFile(path("c/a.png"), "a");
    writeFile(path("c/b.txt"), "b");
    writeFile(path("c/c.txt"), "c");
    writeFile(path("c/README"), "r");
    // The alert of the second bucket is where the job waits: Cancel is pressed in the progress panel
    // meanwhile, then the alert is answered.
    alerts_.whileOpen([this] { delegate().jobSteps().transferProgressWindowController().cancel(); });
    // The answer is Keep Both, yet b.txt ends as cancelled below: a cancel requested while the
    // alert is open outweighs the answer given to it.
    alerts_.willAnswer(0);
    tidyFolder(path("c"));
    clickTidy();

    // What was moved before the cancel stays moved.
    EXPECT_TRUE(exists(path("c/Images/a.png")));
    EXPECT_TRUE(loggedStart("KW_OP tidy cancelled " + path("c/b.txt") + " -> "));
    // Meets no conflict of its own, and is cancelled because the stop covers the rest of the
    // bucket.
    EXPECT_TRUE(loggedStart("KW_OP tidy cancelled " + path("c/c.txt") + " -> "));
    EXPECT_TRUE(logged("KW_OP tidy cancel requested"));
    // The third bucket was not begun, so not even its folder was made.
    EXPECT_FALSE(exists(path("c/Other")));
    EXPECT_TRUE(exists(path("c/README")));
    // The bucket not reached is in the report and the history too, cancelled, so Retry offers it.
    EXPECT_TRUE(logged("KW_OP tidy cancelled " + path("c/README") + " -> -"));
    // One moved out of four: b.txt, c.txt and README count in the total although they stayed.
    EXPECT_TRUE(logged("KW_OP tidy DONE 1/4 completed"));
    ASSERT_EQ(history().size(), 1u);
    ASSERT_EQ(history().front().items.size(), 4u);
    EXPECT_EQ(history().front().items.back().source, path("c/README"));
    EXPECT_EQ(history().front().items.back().outcome, ActivityHistory::Outcome::cancelled);
    // A cancelled tidy still ends with its notice on the screen.
    EXPECT_TRUE(delegate().jobSteps().resultHUDWindowController().isVisible());
}

TEST_F(TidyFolderTest, AFolderRemovedAfterTheWindowOpenedQueuesNothing) {
    makeFolder("g");
    writeFile(path("g/a.txt"), "a");
    tidyFolder(path("g"));
    // The window still holds its plan and its button is on, so the missing folder has to be
    // noticed when Tidy is pressed.
    ASSERT_EQ(std::system(("rm -rf '" + path("g") + "'").c_str()), 0);
    clickTidy();
    EXPECT_TRUE(logged("tidy: no buckets or missing folder, ignored"));
    // A tidy that starts closes the window. This one was turned down, so the window stays.
    EXPECT_TRUE(window().window()->isVisible());
    EXPECT_TRUE(history().empty());
}

} // namespace
} // namespace veltrip
