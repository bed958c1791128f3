/*
 * Drives tag editing from the Edit Tags command through the editor window to the extended
 * attribute on real files. The fixture sends the command through the application delegate, and the
 * tests then work the one window the delegate owns. Results are checked in three places: the log,
 * the window's status text and the attribute itself. A file has to be tagged before the command is
 * sent, because the window is expected to show the tags it had then. One test goes below the
 * window and calls the write and read functions directly.
 */
#include "AppJobsTest.h"
#include "Fakes/FakeWindowServer.h"
#include "UserAttributes.h"

#include "Veltrip/Tags/TagEditorWindowController.h"
#include "Veltrip/Tags/TagsFeature.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/WindowSpaceRepair.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <sys/xattr.h>
#include <unistd.h>

namespace veltrip {
namespace {

using Names = std::vector<std::string>;

// Reads the attribute without going through the tag store, so a fault in the store cannot hide
// itself. A missing attribute, a missing file and a value over 4096 bytes all give nullopt. The
// length comes from getxattr because the value need not end in a null byte.
std::optional<std::string> rawTags(const std::string& path) {
    char buffer[4096];
    ssize_t size = ::getxattr(path.c_str(), "user.xdg.tags", buffer, sizeof buffer);
    if (size < 0)
        return std::nullopt;
    return std::string(buffer, std::size_t(size));
}

// The real store, except that one path cannot be read.
class UnreadableTagStore : public TagStore {
public:
    // Matches one exact path. Only reading is overridden, so writing stays the real store's work.
    explicit UnreadableTagStore(std::string unreadable) : unreadable_(std::move(unreadable)) {}
    Names read(const std::string& path) const override {
        if (path == unreadable_)
            return {{}, "Permission denied"};
        return TagStore::read(path);
    }

private:
    std::string unreadable_;
};

class EditTagsTest : public testing::AppJobsTest {
protected:
    void SetUp() override {
        AppJobsTest::SetUp();
        auto problem = testing::userAttributeProblem(root());
        // A fatal failure in SetUp keeps the test body from running, so a file system without user
        // attributes is reported once, with its reason.
        ASSERT_TRUE(problem.empty()) << problem;
        WindowSpaceRepair::useServices(server_, clock_);
    }

    std::string tagged(const std::string& name, const Names& tags) {
        writeFile(path(name), name);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(TagStore().write(path(name), tags), std::nullopt);
        return path(name);
    }

    void editTags(std::vector<std::string> paths) {
        send(VTCommand::Verb::editTags, std::move(paths), std::nullopt);
    }

    // Searches by title among the top-level widgets, so a test can ask about the window without
    // going through window(). A hidden one does not count.
    static bool editTagsWindowVisible() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == "Edit Tags")
                return true;
        return false;
    }

    TagEditorWindowController& window() { return delegate().tags().tagEditorWindowController(); }

    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
};

TEST_F(EditTagsTest, BlankSelectionsAreIgnoredAndRepeatsListedOnce) {
    editTags({"", "  ", "\n"});
    EXPECT_TRUE(logged("editTags: no selected paths, ignored"));
    EXPECT_FALSE(editTagsWindowVisible());

    auto a = tagged("a", {"Red"});
    auto folder = path("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Four paths become two: the trailing slash and the surrounding spaces are dropped first, then
    // repeats are removed, keeping the order of first appearance.
    editTags({a, folder + "/", folder, " " + a + " "});
    EXPECT_TRUE(logged("editTags: editing tags on 2 item(s)"));
    EXPECT_TRUE(editTagsWindowVisible());
    EXPECT_EQ(window().paths(), (Names{a, folder}));
    EXPECT_EQ(window().tableModel()->cellAt(0, "current").text, QString("Red"));

    // A second Edit Tags reuses the one window for the new selection.
    TagEditorWindowController* first = &window();
    // Moved off the first segment so that the next command can be seen to set it back to 0.
    window().selectSegment(2);
    editTags({folder});
    EXPECT_EQ(&window(), first);
    EXPECT_EQ(window().paths(), Names{folder});
    EXPECT_EQ(window().selectedSegment(), 0);
}

TEST_F(EditTagsTest, ApplyLogsEachFileAndTheSummary) {
    auto a = tagged("a", {});
    auto b = tagged("b", {"Old"});
    editTags({a, b});
    window().selectSegment(1);
    // The comma splits the text into two names and the space after it is trimmed. In this mode the
    // typed names replace "Old" on the second file.
    window().tagField()->insert("Red, Work");
    window().refreshPreview();
    window().applyButton()->click();
    EXPECT_EQ(rawTags(a), "Red,Work");
    EXPECT_EQ(rawTags(b), "Red,Work");
    EXPECT_TRUE(logged("KW_OP tags applied " + a + " -> [\"Red\", \"Work\"]"));
    EXPECT_TRUE(logged("KW_OP tags applied " + b + " -> [\"Red\", \"Work\"]"));
    EXPECT_TRUE(logged("KW_OP tags DONE 2/2 applied"));
    EXPECT_EQ(window().statusText(), QString("Updated 2 of 2 file(s)."));
}

TEST_F(EditTagsTest, AFileWhoseTagsCannotBeReadIsNeverWritten) {
    auto readable = tagged("readable", {});
    auto unreadable = tagged("unreadable", {"Secret"});
    // The store must be swapped before the command, so that the window's first read already fails
    // for this path.
    tagStore_ = std::make_shared<UnreadableTagStore>(unreadable);
    editTags({readable, unreadable});
    // The window cannot see its tags, so Add would replace them with the typed names alone.
    EXPECT_EQ(window().tableModel()->cellAt(1, "current").text, QString("None"));
    window().tagField()->insert("Red");
    window().refreshPreview();
    // The preview counts the unreadable file as well, since it looks untagged there. The refusal
    // comes only when the changes are applied.
    EXPECT_EQ(window().statusText(), QString("2 of 2 files will change."));
    window().applyButton()->click();

    EXPECT_EQ(rawTags(unreadable), "Secret");
    EXPECT_EQ(rawTags(readable), "Red");
    EXPECT_TRUE(logged("KW_OP tags failed " + unreadable + " err=Permission denied"));
    EXPECT_TRUE(logged("KW_OP tags DONE 1/2 applied"));
    EXPECT_EQ(window().statusText(), QString("Updated 1 of 2 file(s)."));
}

TEST_F(EditTagsTest, WritesThatFailAreLoggedAndNotCounted) {
    auto kept = tagged("kept", {});
    auto gone = tagged("gone", {});
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    auto& tags = delegate().tags();
    // Returns the number of files written, not the number requested: 1 of 2 here.
    EXPECT_EQ(tags.applyTagWrites({{kept, {"Red"}}, {gone, {"Red"}}}), 1);
    EXPECT_TRUE(logged("KW_OP tags applied " + kept + " -> [\"Red\"]"));
    EXPECT_TRUE(logged("KW_OP tags failed " + gone + " err=No such file or directory"));
    EXPECT_TRUE(logged("KW_OP tags DONE 1/2 applied"));

    // An empty batch still logs its summary line.
    EXPECT_EQ(tags.applyTagWrites({}), 0);
    EXPECT_TRUE(logged("KW_OP tags DONE 0/0 applied"));

    // An empty list removes every tag; the single-file writer reports what the store refuses.
    EXPECT_EQ(tags.applyTagWrites({{kept, {}}}), 1);
    EXPECT_TRUE(logged("KW_OP tags applied " + kept + " -> []"));
    // The attribute is gone altogether, not left behind with an empty value.
    EXPECT_EQ(rawTags(kept), std::nullopt);
    EXPECT_EQ(tags.writeFinderTags({"Work", "Blue"}, kept), std::nullopt);
    EXPECT_EQ(rawTags(kept), "Work,Blue");
    // A comma separates names in the attribute, so "a,b" would read back as two tags. The refusal
    // leaves the earlier value in place.
    EXPECT_TRUE(tags.writeFinderTags({"a,b"}, kept).has_value());
    EXPECT_EQ(rawTags(kept), "Work,Blue");
    // A file that no longer exists keeps its entry, with no tags, so the answer still has one
    // entry for each path asked about.
    EXPECT_EQ(tags.currentFileTags({kept, gone}),
              (std::vector<FinderTags::FileTags>{{kept, {"Work", "Blue"}}, {gone, {}}}));
}

} // namespace
} // namespace veltrip
