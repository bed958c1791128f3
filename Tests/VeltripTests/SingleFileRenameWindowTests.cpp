/*
 * Drives the single-file rename window through its name field, buttons and status line, against
 * real files under the test's root. The window passes its rename operations to a handler supplied
 * here, which either runs them on the real disk or returns no reports at all. The status text, the
 * button states and the files on disk then show what came of it. A test shows a path first, since
 * typing, renaming and undoing all act on the item shown.
 */
#include "GuiTest.h"

#include "Veltrip/Rename/SingleFileRenameWindowController.h"

#include "VeltripCore/Rename/BatchRenameExecutor.h"

#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

class SingleFileRenameWindowTest : public testing::GuiTest {
protected:
    // Made on first use and kept for the whole test, so showing another path reuses the same
    // window and its state.
    SingleFileRenameWindowController& window() {
        if (!window_)
            window_ = std::make_unique<SingleFileRenameWindowController>([this](const auto& ops) {
                // Read at each rename rather than when the window is made, so a test can flip it
                // halfway. No reports at all is a different failure from a report that carries an
                // error.
                if (handlerGone)
                    return std::vector<BatchRenameExecutionReport>{};
                return BatchRenameExecutor::run(ops, BatchRenameExecutor::Disk::real());
            });
        return *window_;
    }
    void TearDown() override {
        window_.reset();
        GuiTest::TearDown();
    }
    bool handlerGone = false;
    std::unique_ptr<SingleFileRenameWindowController> window_;
};

TEST_F(SingleFileRenameWindowTest, ShowSelectsTheNameStem) {
    writeFile(path("report.final.pdf"), "");
    writeFile(path(".profile"), "");
    ASSERT_EQ(::mkdir(path("Archive").c_str(), 0755), 0);
    // The selection ends before the last dot, so "report.final.pdf" keeps "report.final". A
    // leading dot starts no extension and a folder has none, so those names are selected whole.
    const std::pair<const char*, const char*> cases[] = {
        {"report.final.pdf", "report.final"}, {".profile", ".profile"}, {"Archive", "Archive"}};
    for (const auto& [name, selected] : cases) {
        window().show(path(name));
        EXPECT_EQ(window().nameField()->selectedText(), QString(selected)) << name;
        EXPECT_EQ(window().folderText(), QString::fromStdString(root())) << name;
        EXPECT_EQ(window().statusText(), QString("Enter a different name to rename.")) << name;
        EXPECT_FALSE(window().renameButton()->isEnabled());
    }
}

TEST_F(SingleFileRenameWindowTest, ValidatesEveryKeystroke) {
    writeFile(path("Report.txt"), "");
    writeFile(path("Other.txt"), "");
    window().show(path("Report.txt"));
    struct Case {
        const char* typed;
        const char* status;
        ToolTone tone;
        bool enabled;
    };
    // Spaces around the name are trimmed before comparing, so " Report.txt " counts as unchanged.
    // "report.txt" differs only in case from the item itself and is allowed, while "Other.txt"
    // belongs to another file.
    const Case cases[] = {
        {" Report.txt ", "Enter a different name to rename.", ToolTone::secondary, false},
        {"Other.txt", "An item with that name already exists here.", ToolTone::red, false},
        {"a:b", "That name can't be used.", ToolTone::red, false},
        {"report.txt", "", ToolTone::secondary, true},
        {"New.txt", "", ToolTone::secondary, true},
    };
    for (const Case& c : cases) {
        window().nameField()->setText(c.typed);
        EXPECT_EQ(window().statusText(), QString(c.status)) << c.typed;
        EXPECT_EQ(window().statusTone(), c.tone) << c.typed;
        EXPECT_EQ(window().renameButton()->isEnabled(), c.enabled) << c.typed;
    }
}

TEST_F(SingleFileRenameWindowTest, ACaseOnlyRenameAndBackWithOneLevelOfUndo) {
    writeFile(path("Photo.JPG"), "photo");
    window().show(path("Photo.JPG"));
    window().nameField()->setText("Photo.jpg");
    window().executeRename();
    EXPECT_EQ(window().statusText(), QString("Renamed to Photo.jpg."));
    EXPECT_EQ(readFile(path("Photo.jpg")), "photo");
    EXPECT_FALSE(exists(path("Photo.JPG")));
    // The field now matches the item's new name, so there is nothing left to rename.
    EXPECT_FALSE(window().renameButton()->isEnabled());
    EXPECT_TRUE(window().undoButton()->isEnabled());

    window().undoLastRename();
    EXPECT_EQ(window().statusText(), QString("Renamed back to Photo.JPG."));
    EXPECT_EQ(window().nameField()->text(), QString("Photo.JPG"));
    EXPECT_TRUE(exists(path("Photo.JPG")));
    EXPECT_FALSE(window().undoButton()->isEnabled());
    // With the one level used up, a second undo must leave the file alone.
    window().undoLastRename();
    EXPECT_TRUE(exists(path("Photo.JPG")));

    // Beside a distinct namesake the change is refused before it runs.
    writeFile(path("Photo.jpg"), "another");
    window().nameField()->setText("Photo.jpg");
    EXPECT_EQ(window().statusText(), QString("An item with that name already exists here."));
}

TEST_F(SingleFileRenameWindowTest, FailuresShowInTheStatusLine) {
    writeFile(path("a.txt"), "");
    window().show(path("a.txt"));
    // Typed while the file still exists, so the name passes validation and the error comes from
    // running the rename.
    window().nameField()->setText("b.txt");
    ::unlink(path("a.txt").c_str());
    window().executeRename();
    EXPECT_EQ(window().statusText(), QString("Source is missing"));
    EXPECT_EQ(window().path(), path("a.txt"));

    // The source is back, so only the missing reports can make this attempt fail.
    writeFile(path("a.txt"), "");
    handlerGone = true;
    window().executeRename();
    EXPECT_EQ(window().statusText(), QString("Rename failed."));

    window().show(path("gone.txt"));
    EXPECT_EQ(window().statusText(), QString("This item is no longer at its original location."));
    EXPECT_EQ(window().statusTone(), ToolTone::red);
}

} // namespace
} // namespace veltrip
