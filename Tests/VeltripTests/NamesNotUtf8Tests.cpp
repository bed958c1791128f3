// A file name is bytes. A selection holding one that is not UTF-8 goes the whole way a menu choice
// takes (queue file, drain, dispatch, job, history, undo) and every command acts on exactly the
// selected files; where the result must be text, such a name is left out with a word of why.
#include "AppJobsTest.h"

#include "UserAttributes.h"
#include "Veltrip/Rename/BatchRenameWindowController.h"
#include "Veltrip/Rename/RenameFeature.h"
#include "Veltrip/Rename/SingleFileRenameWindowController.h"
#include "Veltrip/Tags/TagEditorWindowController.h"
#include "Veltrip/Tags/TagsFeature.h"
#include "Veltrip/Tidy/TidyFeature.h"
#include "Veltrip/Tidy/TidyWindowController.h"

#include "VeltripCore/References/PathText.h"
#include "VeltripPlatform/LogLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

namespace veltrip {
namespace {

using Names = std::vector<std::string>;
using Verb = VTCommand::Verb;

class NamesNotUtf8Test : public testing::AppJobsTest {
protected:
    void SetUp() override {
        AppJobsTest::SetUp();
        bad = path("Docs/bad\xff.txt");
        good = path("Docs/good1.txt");
        ASSERT_EQ(::mkdir(path("Docs").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(path("Documents").c_str(), 0755), 0);
        writeFile(bad, "bad");
        writeFile(good, "good");
    }

    static VTCommand command(Verb verb, Names paths, std::optional<std::string> target = std::nullopt) {
        return VTCommand(verb, std::move(paths), std::move(target), std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt, Uuid::make(), Date::now());
    }

    static bool loggedEscaped(const std::string& line) {
        return logged(LogLine::escapingControlCharacters(line));
    }

    ResultHUDWindowController& hud() { return delegate().jobSteps().resultHUDWindowController(); }

    std::string bad;
    std::string good;
};

TEST_F(NamesNotUtf8Test, AMoveTakesEveryFileAndItsUndoBringsEveryOneBack) {
    sendThroughQueue(command(Verb::moveToFavorite, {bad, good}, path("Documents")));
    EXPECT_TRUE(loggedEscaped("RECV verb=moveToFavorite target=" + path("Documents") + " kind=- paths=[\"" +
                              bad + "\", \"" + good + "\"]"));
    EXPECT_EQ(readFile(path("Documents/bad\xff.txt")), "bad");
    EXPECT_EQ(readFile(path("Documents/good1.txt")), "good");
    EXPECT_FALSE(exists(bad));
    EXPECT_TRUE(logged("KW_OP move DONE 2/2 completed"));

    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].items.size(), 2u);
    EXPECT_EQ(entries[0].items[0].source, bad);
    EXPECT_EQ(entries[0].items[0].destination, path("Documents/bad\xff.txt"));

    ASSERT_TRUE(hud().undoButtonVisible());
    hud().performUndo();
    finishJobs();
    EXPECT_EQ(readFile(bad), "bad");
    EXPECT_EQ(readFile(good), "good");
    EXPECT_TRUE(listFolder(path("Documents")).empty());
}

TEST_F(NamesNotUtf8Test, ATidyOfAFolderWhoseOwnNameIsNotUtf8Starts) {
    const std::string folder = path("Fotos \xe9t\xe9");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    writeFile(folder + "/a.png", "a");
    writeFile(folder + "/b\xfe.txt", "b");
    sendThroughQueue(command(Verb::tidyFolder, {}, folder));
    TidyWindowController& window = delegate().tidy().tidyWindowController();
    ASSERT_TRUE(window.window()->isVisible());
    EXPECT_EQ(window.folder(), folder);
    window.tidyButton()->click();
    finishJobs();
    EXPECT_EQ(readFile(folder + "/Images/a.png"), "a");
    EXPECT_EQ(readFile(folder + "/Documents/b\xfe.txt"), "b");

    hud().performUndo();
    finishJobs();
    EXPECT_EQ(listFolder(folder), (Names{"a.png", "b\xfe.txt"}));
}

// The clipboard holds text, so such a name is left out of what is copied, and the notice says so.
TEST_F(NamesNotUtf8Test, CopyPathCopiesTheOthersAndSaysWhatItLeftOut) {
    const auto copyPath = [](Names paths) {
        VTCommand copy = command(Verb::copyReference, std::move(paths));
        copy.referenceKind = ReferenceCopyKind::path;
        return copy;
    };
    QGuiApplication::clipboard()->setText("before");
    sendThroughQueue(copyPath({bad}));
    // Nothing to copy: the clipboard keeps what it had.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_TRUE(hud().isVisible());
    EXPECT_EQ(hud().titleText(), "Nothing copied");
    EXPECT_EQ(hud().detailText(), PathText::clipboardNote(1));
    EXPECT_EQ(hud().detailText(),
              "Left out 1 path(s) whose names aren't valid UTF-8, which the clipboard can't hold.");

    sendThroughQueue(copyPath({bad, good}));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), good);
    EXPECT_TRUE(logged("copyReference: left out 1 path(s) that are not valid UTF-8"));
    EXPECT_TRUE(logged("copyReference path count=1"));
    EXPECT_EQ(hud().titleText(), "Copied 1 of 2 item(s)");
    EXPECT_EQ(hud().detailText(), PathText::clipboardNote(1));

    QGuiApplication::clipboard()->setText("before");
    sendThroughQueue(command(Verb::copyCdCommand, {path("Fotos \xe9t\xe9")}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_TRUE(logged("copyCdCommand: left out 1 path(s) that are not valid UTF-8"));
    EXPECT_EQ(hud().titleText(), "Nothing copied");
}

// Dolphin hands over U+FFFD in place of a byte that is not UTF-8: valid text naming nothing on disk.
// It is refused as the names the clipboard cannot hold are, with the same notice.
TEST_F(NamesNotUtf8Test, APathAsTheFileManagerChangedItNamesNothingAndIsLeftOut) {
    const std::string changed = path("bad\uFFFD.txt");
    ASSERT_FALSE(exists(changed));
    VTCommand copy = command(Verb::copyReference, {changed});
    copy.referenceKind = ReferenceCopyKind::path;
    QGuiApplication::clipboard()->setText("before");
    sendThroughQueue(copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_TRUE(hud().isVisible());
    EXPECT_EQ(hud().titleText(), "Nothing copied");
    EXPECT_EQ(hud().detailText(),
              "Left out 1 path(s) that name nothing on disk; a name that isn't valid UTF-8 "
              "may have reached Veltrip changed.");
    EXPECT_TRUE(logged("copyReference: left out 1 path(s) that name nothing on disk"));

    copy.paths = {changed, good};
    sendThroughQueue(copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), good);
    EXPECT_EQ(hud().titleText(), "Copied 1 of 2 item(s)");

    QGuiApplication::clipboard()->setText("before");
    sendThroughQueue(command(Verb::copyCdCommand, {path("Fotos \uFFFDt\uFFFD")}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(hud().titleText(), "Nothing copied");
}

// Batch Rename edits names as text: it leaves such a name out and its status line says so.
TEST_F(NamesNotUtf8Test, BatchRenameLeavesTheNameOutAndItsStatusSaysSo) {
    sendThroughQueue(command(Verb::batchRename, {bad, good}));
    EXPECT_TRUE(logged("batchRename: left out 1 path(s) that are not valid UTF-8"));
    EXPECT_TRUE(logged("batchRename: preview 1 selected item(s) preset=-"));
    BatchRenameWindowController& batch = delegate().rename().batchRenameWindowController();
    ASSERT_TRUE(batch.window()->isVisible());
    ASSERT_EQ(batch.sources().size(), 1u);
    EXPECT_EQ(batch.sources()[0].path, good);
    EXPECT_TRUE(batch.statusText().endsWith(QString::fromStdString(" " + PathText::renameNote(1))))
        << batch.statusText().toStdString();
    batch.setMode(BatchRenameWindowController::Mode::prefix);
    batch.prefixField()->setText("x-");
    EXPECT_TRUE(batch.statusText().startsWith("1 item(s) ready.")) << batch.statusText().toStdString();
    EXPECT_TRUE(batch.statusText().endsWith(QString::fromStdString(PathText::renameNote(1))));
    batch.cancel();

    // Nothing left: a notice instead of an empty window, for either rename.
    for (const Verb verb : {Verb::batchRename, Verb::singleFileRename}) {
        SCOPED_TRACE(toString(verb));
        hud().close();
        sendThroughQueue(command(verb, {bad}));
        EXPECT_TRUE(hud().isVisible());
        EXPECT_EQ(hud().titleText(), "Nothing to rename");
        EXPECT_EQ(hud().detailText(), PathText::renameNote(1));
    }
    EXPECT_FALSE(batch.window()->isVisible());
    EXPECT_FALSE(delegate().rename().singleFileRenameWindowController().window()->isVisible());
    EXPECT_EQ(readFile(bad), "bad");
}

// Tags live on the file, whatever its name's bytes: Edit Tags works on every selected file.
TEST_F(NamesNotUtf8Test, EditTagsTagsEverySelectedFile) {
    const auto problem = testing::userAttributeProblem(root());
    ASSERT_TRUE(problem.empty()) << problem;
    sendThroughQueue(command(Verb::editTags, {bad, good}));
    TagEditorWindowController& window = delegate().tags().tagEditorWindowController();
    ASSERT_EQ(window.paths(), (Names{bad, good}));
    window.tagField()->insert("Red");
    window.refreshPreview();
    window.applyButton()->click();
    EXPECT_EQ(TagStore().read(bad).names, Names{"Red"});
    EXPECT_EQ(TagStore().read(good).names, Names{"Red"});
    EXPECT_TRUE(logged("KW_OP tags DONE 2/2 applied"));
}

} // namespace
} // namespace veltrip
