/*
 * Drives the tag editor window over real files whose tags sit in extended attributes. The fixture
 * gives the controller two callbacks, one reading tags and one writing them, both going to the
 * real store while counting reads and recording writes. A test tags some files, shows them, then
 * types, picks one of the modes Add, Set, Remove and Clear, and reads the preview from the table
 * model and the status text. Applying sends the planned changes through the write callback and
 * reads the files again, so what the window shows afterwards comes from disk. Several checks read
 * the raw attribute, past the store.
 */
#include "AccessibleControl.h"
#include "Fakes/FakeWindowServer.h"
#include "GuiTest.h"
#include "UserAttributes.h"

#include "Veltrip/ElidingLabel.h"
#include "Veltrip/Tags/TagEditorWindowController.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/TagStore.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <unistd.h>

namespace veltrip {
namespace {

using Names = std::vector<std::string>;

// Types the text into the widget key by key, as the user would.
void type(QWidget* target, const QString& text) {
    // Each event carries key code 0 and the character as its text, which is what a line edit
    // inserts. sendEvent delivers at once, so the preview can be checked as soon as this returns.
    for (QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(target, &press);
    }
}

// The counterpart for keys that act and insert nothing, such as Return: a key code and no text.
void press(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Reads the attribute itself, so a mistake shared by the store's reading and writing cannot hide.
// No attribute gives nullopt, and so does any other failure, such as a value over 4096 bytes.
std::optional<std::string> rawTags(const std::string& path) {
    char buffer[4096];
    ssize_t size = ::getxattr(path.c_str(), "user.xdg.tags", buffer, sizeof buffer);
    if (size < 0)
        return std::nullopt;
    // An attribute's value has no terminating zero, so the length has to come from the call.
    return std::string(buffer, std::size_t(size));
}

// The window over real files, reading and writing their tags with the real store.
class TagEditorWindowTest : public testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Not every file system takes user attributes. A failed assertion here stops the test
        // before its body, with the reason in the output.
        auto problem = testing::userAttributeProblem(root());
        ASSERT_TRUE(problem.empty()) << problem;
        // Installed before the controller is built, so that window repair in these tests meets the
        // fake server and a clock that does not run by itself.
        WindowSpaceRepair::useServices(server_, clock_);
        window_ = std::make_unique<TagEditorWindowController>(
            [this](const std::vector<std::string>& paths) {
                // Counts calls, not files: showing three files in one call adds 1.
                ++reads_;
                std::vector<FinderTags::FileTags> files;
                for (const auto& path : paths)
                    files.emplace_back(path, store_.read(path).names);
                return files;
            },
            [this](const std::vector<FinderTags::FileTags>& writes) {
                // Recorded before anything is written, so a batch counts as handed over even when
                // some of its writes fail.
                handedOver_.push_back(writes);
                // The store answers a write with a problem or nullopt, so nullopt is the success
                // that adds 1. The sum becomes the first number in "Updated 1 of 2 file(s)."
                int written = 0;
                for (const auto& write : writes)
                    written += store_.write(write.path, write.tagNames) ? 0 : 1;
                return written;
            });
    }
    void TearDown() override {
        // The callbacks reach into this fixture, so the window goes before anything they use is
        // taken down.
        window_.reset();
        GuiTest::TearDown();
    }

    // A file carrying the tags, its path.
    std::string tagged(const std::string& name, const Names& tags) {
        writeFile(path(name), name);
        EXPECT_EQ(store_.write(path(name), tags), std::nullopt);
        return path(name);
    }

    // Asks the model by column name, so these checks do not depend on the order of columns.
    QString cell(int row, const std::string& column) const {
        return window_->tableModel()->cellAt(row, column).text;
    }
    ToolTone tone(int row) const { return window_->tableModel()->cellAt(row, "name").tone; }
    // The whole summary, not the cut text the label may be showing.
    QString label() const { return window_->currentTagsLabel()->fullText(); }

    TagStore store_;
    std::unique_ptr<TagEditorWindowController> window_;
    // One entry for each batch handed over, so its size tells how often Apply really wrote.
    std::vector<std::vector<FinderTags::FileTags>> handedOver_;
    int reads_ = 0;
    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
};

TEST_F(TagEditorWindowTest, ShowsTheSelectionInAddModeWithFourColumns) {
    EXPECT_EQ(window_->statusText(), QString("No files selected."));
    EXPECT_FALSE(window_->applyButton()->isEnabled());

    auto a = tagged("a.txt", {"Red"});
    // Spelled "red" here and "Red" in the first file: tags are matched without regard to case, and
    // the summary keeps the spelling it met first.
    auto b = tagged("b.txt", {"Work", "red"});
    auto c = tagged("c.txt", {});
    window_->show({a, b, c});

    QWidget* window = window_->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString("Edit Tags"));
    EXPECT_EQ(window->size(), QSize(720, 520));
    EXPECT_EQ(window->minimumSize(), QSize(620, 380));
    for (int segment = 0; segment < 4; ++segment)
        EXPECT_EQ(window_->segmentButton(segment)->text(),
                  (QStringList{"Add", "Set", "Remove", "Clear"})[segment]);
    EXPECT_EQ(window_->selectedSegment(), 0);
    EXPECT_TRUE(window_->tagField()->isEnabled());
    EXPECT_EQ(window_->tagField()->placeholderText(), QString("Tags, separated by commas"));

    auto* header = window_->tableView()->horizontalHeader();
    QStringList titles;
    for (int column = 0; column < 4; ++column)
        titles << window_->tableModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Name", "Current Tags", "New Tags", "Status"}));
    EXPECT_EQ(window_->tableView()->columnWidth(0), 180);
    EXPECT_EQ(window_->tableView()->columnWidth(2), 170);
    EXPECT_TRUE(header->stretchLastSection());

    // Two of the three files have Red and one has Work. As the third has neither, both get
    // "(some)".
    EXPECT_EQ(label(), QString("Current tags: Red (some), Work (some)"));
    ASSERT_EQ(window_->tableModel()->rowCount(), 3);
    EXPECT_EQ(cell(1, "name"), QString("b.txt"));
    EXPECT_EQ(cell(1, "current"), QString("Work, red"));
    EXPECT_EQ(cell(2, "current"), QString("None"));
    EXPECT_EQ(cell(2, "status"), QString("unchanged"));
    EXPECT_EQ(window_->statusText(), QString("No changes - add leaves every file as-is."));
    EXPECT_FALSE(window_->applyButton()->isEnabled());
}

// A summary longer than the window ends in "…" at its edge; the whole of it is the tooltip.
TEST_F(TagEditorWindowTest, ALongTagSummaryIsCutAtTheTailWithAnEllipsis) {
    // Forty names of about twenty characters make over 800, far more than a window 720 wide can
    // show on a line.
    Names tags;
    for (int i = 0; i < 40; ++i)
        tags.push_back("Project Tag Number " + std::to_string(i));
    const std::string a = tagged("a.txt", tags);
    window_->show({a});
    // Layout runs through events, and the label needs its real width before it can tell where to
    // cut.
    QApplication::processEvents();
    const ElidingLabel* summary = window_->currentTagsLabel();
    ASSERT_TRUE(label().startsWith("Current tags: Project Tag Number 0, "));
    EXPECT_TRUE(label().endsWith("Project Tag Number 39"));
    EXPECT_TRUE(summary->text().startsWith("Current tags: Project Tag Number 0"));
    EXPECT_TRUE(summary->text().endsWith(QStringLiteral("…"))) << summary->text().toStdString();
    // Measured in the label's own font, the cut text, ellipsis included, must fit the room inside
    // the label.
    EXPECT_LE(summary->fontMetrics().horizontalAdvance(summary->text()), summary->contentsRect().width());
    EXPECT_EQ(summary->toolTip(), label());
}

TEST_F(TagEditorWindowTest, AddToAMixedSelectionAppliesOnReturnAndRereads) {
    auto a = tagged("a.txt", {"Red"});
    auto b = tagged("b.txt", {"Work", "red"});
    auto c = tagged("c.txt", {});
    window_->show({a, b, c});

    // The names are trimmed, and "red" is dropped as a repeat of "Red", leaving Red and Blue. The
    // first file has Red and gains Blue, the second keeps its own "red" and gains Blue, the third
    // gains both.
    type(window_->tagField(), " Red , red,Blue ");
    EXPECT_EQ(cell(0, "new"), QString("Red, Blue"));
    EXPECT_EQ(cell(1, "new"), QString("Work, red, Blue"));
    EXPECT_EQ(cell(2, "new"), QString("Red, Blue"));
    EXPECT_EQ(cell(0, "status"), QString("changed"));
    EXPECT_EQ(tone(0), ToolTone::label);
    EXPECT_EQ(window_->statusText(), QString("3 of 3 files will change."));
    EXPECT_TRUE(window_->applyButton()->isEnabled());

    // Taken after the typing, so the later check counts the reads Apply causes and nothing before
    // them.
    const int readsBefore = reads_;
    press(window_->tagField(), Qt::Key_Return);
    ASSERT_EQ(handedOver_.size(), 1u);
    EXPECT_EQ(handedOver_[0].size(), 3u);
    // On disk the names are joined by a bare comma, in the order the preview gave them.
    EXPECT_EQ(rawTags(a), "Red,Blue");
    EXPECT_EQ(rawTags(b), "Work,red,Blue");
    EXPECT_EQ(rawTags(c), "Red,Blue");
    EXPECT_EQ(reads_, readsBefore + 1);
    EXPECT_EQ(window_->statusText(), QString("Updated 3 of 3 file(s)."));
    // Planned again from what is on disk now: the same input changes nothing more.
    EXPECT_EQ(cell(1, "current"), QString("Work, red, Blue"));
    EXPECT_EQ(cell(1, "status"), QString("unchanged"));
    EXPECT_EQ(tone(1), ToolTone::secondary);
    // Red and Blue are now on all three files and lose "(some)"; Work is still on one.
    EXPECT_EQ(label(), QString("Current tags: Red, Blue, Work (some)"));
    EXPECT_FALSE(window_->applyButton()->isEnabled());
    // The field keeps the text as typed, spaces and repeat included; the tidied names exist in the
    // plan alone.
    EXPECT_EQ(window_->tagField()->text(), QString(" Red , red,Blue "));

    // Return with nothing to apply presses nothing; asked directly, Apply refuses.
    press(window_->tagField(), Qt::Key_Return);
    window_->applyTags();
    EXPECT_EQ(handedOver_.size(), 1u);
    EXPECT_EQ(window_->statusText(), QString("Nothing to apply - no file's tags would change."));
}

TEST_F(TagEditorWindowTest, AScreenReaderSettingTheTextOrTheModePreviewsAtOnce) {
    namespace Accessible = testing::AccessibleControl;
    auto a = tagged("a.txt", {"Red"});
    auto b = tagged("b.txt", {});
    window_->show({a, b});
    const int readsAfterShow = reads_;

    // Replaces the whole text without a key event, so the preview has to follow the field's text
    // and not its key presses.
    ASSERT_TRUE(Accessible::setText(window_->tagField(), "Blue"));
    EXPECT_EQ(cell(0, "new"), QString("Red, Blue"));
    EXPECT_EQ(window_->statusText(), QString("2 of 2 files will change."));
    EXPECT_TRUE(window_->applyButton()->isEnabled());

    ASSERT_TRUE(Accessible::act(window_->segmentButton(3), "Toggle"));
    EXPECT_EQ(window_->selectedSegment(), 3);
    EXPECT_FALSE(window_->tagField()->isEnabled());
    // Clear leaves the first file with no tags. The second had none to begin with, hence 1 of 2
    // below.
    EXPECT_EQ(cell(0, "new"), QString("None"));
    EXPECT_EQ(window_->statusText(), QString("1 of 2 files will change."));

    // The next show starts over in Add with an empty field, read once and previewed once.
    window_->show({a});
    EXPECT_EQ(window_->selectedSegment(), 0);
    EXPECT_TRUE(window_->tagField()->text().isEmpty());
    // Resetting the mode and the field must not each set off a read of their own.
    EXPECT_EQ(reads_, readsAfterShow + 1);
    EXPECT_EQ(window_->statusText(), QString("No changes - add leaves every file as-is."));
}

TEST_F(TagEditorWindowTest, SetRemoveAndClearWriteWhatTheyPreview) {
    // Each row gives the mode, the typed text, the tags before, the raw attribute after Apply and
    // the status before it. Set compares order and spelling, so "work, Red" over Red, Work is a
    // change while "Red, Work" is not, and an empty Set removes the attribute. Remove matches
    // without case: "RED" takes Red away and leaves Work.
    const struct {
        int segment;
        QString text;
        Names before;
        std::optional<std::string> after;
        QString status;
    } cases[] = {
        {1, "work, Red", {"Red", "Work"}, "work,Red", "1 of 1 file will change."},
        {1, "Red, Work", {"Red", "Work"}, "Red,Work", "No changes - set leaves every file as-is."},
        {1, "", {"Red"}, std::nullopt, "1 of 1 file will change."},
        {2, "RED", {"Red", "Work"}, "Work", "1 of 1 file will change."},
        {2, "", {"Red"}, "Red", "No changes - remove leaves every file as-is."},
        {3, "ignored", {"Red", "Work"}, std::nullopt, "1 of 1 file will change."},
        {3, "", {}, std::nullopt, "No changes - clear leaves every file as-is."},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new file for each row, so no row starts from what an earlier one wrote.
        auto file = tagged("f" + std::to_string(n++), c.before);
        window_->show({file});
        window_->selectSegment(c.segment);
        // In Clear the field is disabled and a disabled widget takes no key presses, so "ignored"
        // goes nowhere.
        type(window_->tagField(), c.text);
        EXPECT_EQ(window_->statusText(), c.status) << c.segment << " " << c.text.toStdString();
        // A click on a disabled button does nothing, so rows without changes must find the
        // attribute as it was.
        window_->applyButton()->click();
        EXPECT_EQ(rawTags(file), c.after) << c.segment << " " << c.text.toStdString();
    }
}

TEST_F(TagEditorWindowTest, ClearDisablesTheFieldButKeepsItsText) {
    auto a = tagged("a.txt", {"Red"});
    auto b = tagged("b.txt", {});
    window_->show({a, b});
    type(window_->tagField(), "Blue");
    EXPECT_EQ(window_->statusText(), QString("2 of 2 files will change."));

    window_->selectSegment(3);
    EXPECT_FALSE(window_->tagField()->isEnabled());
    EXPECT_EQ(window_->tagField()->text(), QString("Blue"));
    EXPECT_EQ(window_->statusText(), QString("1 of 2 files will change."));
    EXPECT_EQ(cell(0, "new"), QString("None"));

    // Back in Add, the text kept through Clear gives the same preview without being typed again.
    window_->selectSegment(0);
    EXPECT_TRUE(window_->tagField()->isEnabled());
    EXPECT_EQ(cell(0, "new"), QString("Red, Blue"));

    // Another show starts over in Add with an empty field, for the new items.
    window_->selectSegment(2);
    auto c = tagged("c.txt", {"Green"});
    window_->show({c});
    EXPECT_EQ(window_->selectedSegment(), 0);
    EXPECT_EQ(window_->tagField()->text(), QString());
    EXPECT_EQ(window_->paths(), Names{c});
    EXPECT_EQ(label(), QString("Current tags: Green"));
}

TEST_F(TagEditorWindowTest, AFileDeletedBeforeApplyIsNotCounted) {
    auto a = tagged("a.txt", {});
    auto b = tagged("b.txt", {});
    window_->show({a, b});
    type(window_->tagField(), "Red");
    // Removed after the preview, so the plan still holds a change for this file and its write
    // fails in the store.
    ASSERT_EQ(::unlink(b.c_str()), 0);
    window_->applyButton()->click();
    EXPECT_EQ(window_->statusText(), QString("Updated 1 of 2 file(s)."));
    EXPECT_EQ(rawTags(a), "Red");
    // Read again, the gone file still has no tags and still shows as changing.
    EXPECT_EQ(cell(1, "current"), QString("None"));
    EXPECT_EQ(cell(1, "status"), QString("changed"));
    // The row still differs from its plan, so Apply stays on and can be tried again.
    EXPECT_TRUE(window_->applyButton()->isEnabled());
}

TEST_F(TagEditorWindowTest, RefreshRereadsAndCloseKeepsTheLastPreview) {
    auto a = tagged("a.txt", {"Red"});
    window_->show({a});
    // Written past the window, which does not watch its files: the old tags stay in the table
    // until Refresh.
    ASSERT_EQ(store_.write(a, {"Red", "Work"}), std::nullopt);
    EXPECT_EQ(cell(0, "current"), QString("Red"));
    window_->refreshButton()->click();
    EXPECT_EQ(cell(0, "current"), QString("Red, Work"));
    EXPECT_EQ(label(), QString("Current tags: Red, Work"));

    window_->closeButton()->click();
    EXPECT_FALSE(window_->window()->isVisible());
    // Close hides the window and drops nothing, so the planned row and the path can still be read.
    EXPECT_EQ(window_->plan().changes.size(), 1u);
    EXPECT_EQ(window_->paths(), Names{a});
}

} // namespace
} // namespace veltrip
