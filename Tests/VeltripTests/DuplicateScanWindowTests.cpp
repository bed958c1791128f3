// The Find Duplicates window: its scanning, review and no-duplicates states, the selection and
// Reveal Selected, the Clean Up question and the note after a clean-up.
#include "Fakes/FakeWindowServer.h"
#include "GuiTest.h"
#include "ScriptedAlertPresenter.h"

#include "Veltrip/Duplicates/DuplicateScanWindowController.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripPlatform/ManualScheduler.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using DuplicateScan::Group;

// Holds a window whose callbacks only record what they receive, so a test can tell that nothing
// was revealed or cleaned up by finding the vectors empty.
class DuplicateScanWindow : public testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Replaced before the window is built, so the repair service already has the fake server
        // and the manual clock when a test first shows the window.
        WindowSpaceRepair::useServices(server_, clock_);
        window_ = std::make_unique<DuplicateScanWindowController>(
            [this](const std::vector<std::string>& paths) { revealed_.push_back(paths); },
            [this](const std::vector<Group>& groups, const std::string& folder) {
                cleanups_.emplace_back(groups, folder);
            },
            alerts_);
    }
    void TearDown() override {
        // Destroyed before the base fixture tears down, while the alert presenter and the vectors
        // used by its callbacks still exist.
        window_.reset();
        GuiTest::TearDown();
    }

    // The review model is built from the same groups that are passed along, so the rows shown and
    // the groups later handed to the clean-up agree.
    void present(const std::vector<Group>& groups, const std::string& folder = "/data") {
        window_->present(DuplicateReview::model(groups), groups, folder);
    }
    // Replaces the earlier selection instead of adding to it. The Rows flag widens each index in
    // column 0 to its whole row.
    void select(std::initializer_list<int> rows) {
        auto* selection = window_->tableView()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(window_->tableModel()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString cell(int row, const std::string& column) const {
        return window_->tableModel()->cellAt(row, column).text;
    }

    // These groups fill seven rows: header 0 with files 1 to 3, then header 4 with files 5 and 6.
    // The first path of each group is the copy to keep. Reclaimable space is 2 × 100 plus 1 × 10,
    // so 210 bytes over 3 duplicates.
    const std::vector<Group> twoGroups_ = {{100, "s", {"/data/a.txt", "/data/a 2.txt", "/data/a 3.txt"}},
                                           {10, "t", {"/data/b.txt", "/data/b copy.txt"}}};
    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
    testing::ScriptedAlertPresenter alerts_;
    std::vector<std::vector<std::string>> revealed_;
    std::vector<std::pair<std::vector<Group>, std::string>> cleanups_;
    std::unique_ptr<DuplicateScanWindowController> window_;
};

TEST_F(DuplicateScanWindow, ScanningThenReview) {
    EXPECT_EQ(window_->window()->windowTitle(), QString("Find Duplicates"));
    EXPECT_EQ(window_->window()->minimumSize(), QSize(560, 360));

    window_->showScanning("/data");
    EXPECT_TRUE(window_->window()->isVisible());
    EXPECT_EQ(window_->folderText(), QString("/data"));
    EXPECT_EQ(window_->statusText(), QString("Scanning /data for duplicates\u2026"));
    EXPECT_EQ(window_->tableModel()->rowCount(), 0);
    // An empty table during a scan means the result is still pending, so the empty state must stay
    // hidden until a result arrives.
    EXPECT_FALSE(window_->isEmptyStateVisible());
    EXPECT_FALSE(window_->revealButton()->isEnabled());
    EXPECT_FALSE(window_->cleanupButton()->isEnabled());

    present(twoGroups_);
    EXPECT_EQ(window_->statusText(),
              QString("2 groups \u00b7 3 duplicate files \u00b7 210 bytes reclaimable"));
    ASSERT_EQ(window_->tableModel()->rowCount(), 7);
    EXPECT_EQ(cell(0, "name"), QString("3 copies \u00b7 100 bytes each"));
    EXPECT_EQ(cell(0, "plan"), QString());
    EXPECT_EQ(cell(0, "location"), QString("reclaim 200 bytes"));
    EXPECT_EQ(cell(1, "name"), QString("a.txt"));
    EXPECT_EQ(cell(1, "plan"), QString("Keep"));
    EXPECT_EQ(cell(1, "location"), QString("/data"));
    EXPECT_EQ(cell(2, "plan"), QString("Trash"));
    // A column name the table does not know gives empty text instead of failing.
    EXPECT_EQ(cell(2, "other"), QString());
    // Headers in bold; files to be trashed muted.
    EXPECT_TRUE(
        window_->tableModel()->data(window_->tableModel()->index(0, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(
        window_->tableModel()->data(window_->tableModel()->index(1, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(window_->tableModel()->cellAt(1, "name").tone, ToolTone::label);
    EXPECT_EQ(window_->tableModel()->cellAt(2, "name").tone, ToolTone::secondary);
    EXPECT_FALSE(window_->isEmptyStateVisible());
    EXPECT_FALSE(window_->revealButton()->isEnabled());
    EXPECT_TRUE(window_->cleanupButton()->isEnabled());
}

TEST_F(DuplicateScanWindow, NoDuplicatesShowsTheEmptyStateAndAResultAfterCloseDoesNotReopen) {
    window_->showScanning("/data");
    // Closed while the scan is still running: the late result must update the contents without
    // bringing the window back.
    window_->closePanel();
    EXPECT_FALSE(window_->window()->isVisible());
    present({});
    EXPECT_FALSE(window_->window()->isVisible());
    EXPECT_TRUE(window_->isEmptyStateVisible());
    EXPECT_EQ(window_->statusText(), QString("No duplicate files in /data."));
    EXPECT_FALSE(window_->cleanupButton()->isEnabled());

    // Clean Up with nothing to clean asks nothing.
    window_->cleanUp();
    // The method is called directly, past the disabled button, so it has to check for an empty
    // result itself.
    EXPECT_TRUE(alerts_.shown().empty());
    EXPECT_TRUE(cleanups_.empty());
}

TEST_F(DuplicateScanWindow, RevealTakesTheSelectedFilesOnly) {
    window_->showScanning("/data");
    present(twoGroups_);
    // Rows 0 and 4 are both group headers, which stand for no file, so the selection yields no
    // path to reveal.
    select({0, 4});
    EXPECT_FALSE(window_->revealButton()->isEnabled());
    window_->reveal();
    EXPECT_TRUE(revealed_.empty());

    // Selected out of order and with a header among them. The header is dropped and the paths come
    // back in row order: row 2 is "a 2.txt", row 5 is "b.txt".
    select({5, 0, 2});
    EXPECT_TRUE(window_->revealButton()->isEnabled());
    window_->revealButton()->click();
    ASSERT_EQ(revealed_.size(), 1u);
    EXPECT_EQ(revealed_[0], (std::vector<std::string>{"/data/a 2.txt", "/data/b.txt"}));

    // A new result leaves Reveal Selected off until the selection changes.
    present(twoGroups_);
    EXPECT_FALSE(window_->revealButton()->isEnabled());
    select({1});
    EXPECT_TRUE(window_->revealButton()->isEnabled());
}

TEST_F(DuplicateScanWindow, CleanUpAsksThenHandsOverEveryGroup) {
    const std::vector<Group> one = {{2048, "s", {"/data/x", "/data/x 2"}}};
    window_->showScanning("/data");
    present(one);

    // Answers are positions in the button list, so 1 is Cancel and 0 is Move to Trash.
    alerts_.willAnswer(1);
    window_->cleanupButton()->click();
    ASSERT_EQ(alerts_.shown().size(), 1u);
    const Alert& asked = alerts_.shown()[0];
    EXPECT_EQ(asked.style, Alert::Style::warning);
    // Two copies of 2048 bytes leave one duplicate, hence the singular wording and 2 KB.
    EXPECT_EQ(asked.messageText, "Move 1 duplicate file to the Trash?");
    EXPECT_EQ(asked.informativeText,
              "One copy of each group is kept and reclaims about 2 KB. Each file's contents are re-checked "
              "against the copy being kept just before it is trashed, so only exact duplicates are removed. "
              "Files move to the Trash and can be recovered.");
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Move to Trash", "Cancel"}));
    EXPECT_TRUE(cleanups_.empty());
    // Cancelling keeps the result usable, so the question can be asked again.
    EXPECT_TRUE(window_->cleanupButton()->isEnabled());

    present(twoGroups_);
    // One selected row must not narrow the clean-up: the question still counts 3 files and both
    // groups are handed over.
    select({1});
    alerts_.willAnswer(0);
    window_->cleanUp();
    EXPECT_EQ(alerts_.shown().back().messageText, "Move 3 duplicate files to the Trash?");
    ASSERT_EQ(cleanups_.size(), 1u);
    // The groups arrive whole, kept copy included, along with the folder that was scanned.
    EXPECT_EQ(cleanups_[0].first, twoGroups_);
    EXPECT_EQ(cleanups_[0].second, "/data");
    // Once the groups are handed over the button goes off, so a second click cannot submit the
    // same result again.
    EXPECT_FALSE(window_->cleanupButton()->isEnabled());
}

TEST_F(DuplicateScanWindow, TheNoteAfterACleanUpIsShownOnce) {
    window_->cleanupNote = "1 file was kept because it changed after the scan.";
    // Scanning neither shows nor uses up the note. It waits for the next result, goes in front of
    // that summary and is then cleared.
    window_->showScanning("/data");
    EXPECT_EQ(window_->statusText(), QString("Scanning /data for duplicates\u2026"));
    present({});
    EXPECT_EQ(window_->statusText(),
              QString("1 file was kept because it changed after the scan.  No duplicate files in /data."));
    EXPECT_EQ(window_->cleanupNote, std::nullopt);

    window_->showScanning("/data");
    present(twoGroups_);
    EXPECT_EQ(window_->statusText(),
              QString("2 groups \u00b7 3 duplicate files \u00b7 210 bytes reclaimable"));
}

} // namespace
} // namespace veltrip
