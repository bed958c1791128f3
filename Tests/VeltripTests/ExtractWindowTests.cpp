/*
 * Exercises the window that previews an archive's extraction and starts it, without touching an
 * archive or the disk. Entries and the answers about existing files are supplied by the tests, and
 * the callback that would extract records its arguments instead. A listing goes through two steps:
 * showListing names the archive and folder and locks the controls, then setEntries fills the table
 * with one row per top-level item. The chosen policy decides each row's state and destination, the
 * status line and whether Extract is enabled. Extract asks first only when the policy would
 * replace something, and a scripted alert presenter supplies the answer.
 */
#include "Fakes/FakeWindowServer.h"
#include "GuiTest.h"
#include "ScriptedAlertPresenter.h"

#include "Veltrip/Archives/ExtractWindowController.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripCore/Archives/Archives.h"

#include "VeltripPlatform/ManualScheduler.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace veltrip {
namespace {

using Archives::ExtractPolicy;

// One recorded call of the extraction callback. Entries are kept by name alone, which is enough to
// compare a whole call in a single expectation.
struct Execution {
    std::string archive;
    std::string destination;
    std::vector<std::string> entries;
    ExtractPolicy policy;
    std::set<std::string> confirmed;

    bool operator==(const Execution&) const = default;
};

// Keeps the window, its scripted alerts and everything its callbacks reported, so that a test can
// check both what the user sees and what would have been extracted.
class ExtractWindowTest : public testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Set before the controller is created, so the repair service is already on the fake
        // server and manual clock when the window is shown.
        WindowSpaceRepair::useServices(server_, clock_);
        controller_ = std::make_unique<ExtractWindowController>(
            [this](const std::vector<std::string>& paths) { revealed_.push_back(paths); },
            [this](const std::string& archive, const std::string& destination,
                   const std::vector<Archives::ZipEntry>& entries, ExtractPolicy policy,
                   const std::set<std::string>& confirmed) {
                std::vector<std::string> names;
                for (const auto& entry : entries)
                    names.push_back(entry.name);
                executions_.push_back({archive, destination, names, policy, confirmed});
                // The answer says whether the extraction was accepted. The window hides on true
                // and stays open on false.
                return executeAnswer_;
            },
            alerts_);
    }
    void TearDown() override {
        // The controller goes first, while the alert presenter and the vectors its callbacks write
        // to are still there.
        controller_.reset();
        GuiTest::TearDown();
    }

    // Lists an archive whose top-level items are `entries`, of which `existing` stand in /d.
    void list(const std::vector<std::string>& entries, std::set<std::string> existing) {
        listEntries(Archives::zipEntries(entries, std::nullopt), std::move(existing));
    }
    // Runs both steps of a listing in the order the window needs. The existence check captures its
    // set by value, so it stays valid if it is called after this function has returned, as when
    // the policy changes.
    void listEntries(std::vector<Archives::ZipEntry> entries, std::set<std::string> existing) {
        controller_->showListing("/a/photos.zip", "/d");
        controller_->setEntries(std::move(entries),
                                [existing](const std::string& path) { return existing.contains(path); });
    }

    QString cellText(int row, const std::string& column) const {
        return controller_->tableModel()->cellAt(row, column).text;
    }
    ToolTone cellTone(int row, const std::string& column) const {
        return controller_->tableModel()->cellAt(row, column).tone;
    }

    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
    testing::ScriptedAlertPresenter alerts_;
    std::unique_ptr<ExtractWindowController> controller_;
    std::vector<std::vector<std::string>> revealed_;
    std::vector<Execution> executions_;
    bool executeAnswer_ = true;
};

TEST_F(ExtractWindowTest, ReadingEmptyAndFailedStatesLockThePolicyUntilEntriesArrive) {
    controller_->showListing("/a/photos.zip", "/d");
    EXPECT_TRUE(controller_->window()->isVisible());
    EXPECT_EQ(controller_->window()->windowTitle(), QString("Extract Archive"));
    EXPECT_EQ(controller_->archiveText(), QString("photos.zip"));
    EXPECT_EQ(controller_->destinationText(), QString("Extract to: /d"));
    EXPECT_EQ(controller_->statusLine(), QString("Reading photos.zip\u2026"));
    EXPECT_EQ(controller_->emptyMessage(), QString("Reading photos.zip\u2026"));
    // The policy cannot be changed before there are items to apply it to.
    EXPECT_FALSE(controller_->isPolicyControlEnabled());
    EXPECT_FALSE(controller_->extractButton()->isEnabled());
    EXPECT_FALSE(controller_->revealButton()->isEnabled());

    controller_->presentEmpty();
    EXPECT_EQ(controller_->statusLine(), QString("This archive is empty."));
    EXPECT_EQ(controller_->emptyMessage(), QString("This archive is empty."));
    EXPECT_FALSE(controller_->isPolicyControlEnabled());

    controller_->presentFailure("Couldn't read this archive.");
    EXPECT_EQ(controller_->emptyMessage(), QString("Couldn't read this archive."));
    EXPECT_FALSE(controller_->isPolicyControlEnabled());
    // Called directly, past the disabled button: without entries it must not reach the callback.
    controller_->extract();
    EXPECT_TRUE(executions_.empty());

    // "Photos/" and "Photos/a.jpg" share a top-level item, so three entries make two rows. A good
    // listing also clears the failure message left from before.
    list({"Photos/", "Photos/a.jpg", "notes.txt"}, {});
    EXPECT_TRUE(controller_->isPolicyControlEnabled());
    EXPECT_EQ(controller_->statusLine(), QString("2 items \u00b7 2 will extract"));
    EXPECT_EQ(controller_->emptyMessage(), QString());
    EXPECT_TRUE(controller_->extractButton()->isEnabled());
}

TEST_F(ExtractWindowTest, RowsUnderEachPolicy) {
    // No policy has been chosen, so this shows the default, which keeps both. "Photos/x.jpg"
    // conflicts because the folder "/d/Photos" exists, whether or not the file inside it does.
    list({"report.pdf", "Photos/x.jpg", "new.txt"}, {"/d/report.pdf", "/d/Photos"});
    EXPECT_EQ(controller_->tableModel()->rowCount(), 3);
    EXPECT_EQ(cellText(0, "name"), QString("report.pdf"));
    EXPECT_EQ(cellText(0, "state"), QString("Conflict"));
    // The number goes before the extension, and a folder gets it at the end of its name.
    EXPECT_EQ(cellText(0, "destination"), QString("report 2.pdf"));
    EXPECT_EQ(cellText(1, "destination"), QString("Photos 2"));
    EXPECT_EQ(cellText(2, "state"), QString("New"));
    EXPECT_EQ(cellText(2, "other"), QString());
    // Keeping both still extracts all 3 items, the 2 conflicts under new names.
    EXPECT_EQ(controller_->statusLine(), QString("3 items \u00b7 2 conflicts \u00b7 3 will extract"));

    controller_->selectPolicy(ExtractPolicy::skip);
    EXPECT_EQ(cellText(0, "state"), QString("Skip"));
    EXPECT_EQ(cellTone(0, "name"), ToolTone::secondary);
    EXPECT_EQ(cellTone(2, "name"), ToolTone::label);
    // A skipped item shows its plain name again, since no second name is needed. Only "new.txt" is
    // left to extract.
    EXPECT_EQ(cellText(0, "destination"), QString("report.pdf"));
    EXPECT_EQ(controller_->statusLine(),
              QString("3 items \u00b7 2 conflicts \u00b7 1 will extract, 2 skipped"));

    controller_->selectPolicy(ExtractPolicy::overwrite);
    EXPECT_EQ(cellText(0, "state"), QString("Conflict"));
    // With Replace the conflicts keep their state and count among the 3 that extract. The suffix
    // tells what happens to them.
    EXPECT_EQ(controller_->statusLine(),
              QString("3 items \u00b7 2 conflicts \u00b7 3 will extract (conflicts replaced)"));

    // Everything skipped: nothing to extract.
    controller_->selectPolicy(ExtractPolicy::skip);
    // The policy carries over to the new listing, where both items exist. Nothing is left to
    // extract, so the button goes off.
    list({"report.pdf", "Photos/"}, {"/d/report.pdf", "/d/Photos"});
    EXPECT_EQ(controller_->statusLine(),
              QString("2 items \u00b7 2 conflicts \u00b7 0 will extract, 2 skipped"));
    EXPECT_FALSE(controller_->extractButton()->isEnabled());
    EXPECT_EQ(cellTone(1, "state"), ToolTone::secondary);
}

TEST_F(ExtractWindowTest, ReplaceAsksBeforeStartingAndNamesWhatItReplaces) {
    // Chosen before any listing, and still in force once the entries arrive.
    controller_->selectPolicy(ExtractPolicy::overwrite);
    list({"a", "b", "c", "d"}, {"/d/a", "/d/b", "/d/c"});

    alerts_.willAnswer(1); // Cancel
    controller_->extract();
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "Replace 3 existing items?");
    EXPECT_EQ(alerts_.shown()[0].informativeText,
              "Extracting with Replace moves 3 existing items to the Trash before extracting over them. The "
              "replaced items can be recovered from the Trash.");
    EXPECT_EQ(alerts_.shown()[0].buttons, (std::vector<std::string>{"Replace", "Cancel"}));
    // Cancelling starts nothing and leaves the window open for another try.
    EXPECT_TRUE(executions_.empty());
    EXPECT_TRUE(controller_->window()->isVisible());

    alerts_.willAnswer(0);
    controller_->extract();
    ASSERT_EQ(executions_.size(), 1u);
    // The confirmed set holds the full destination paths of the conflicting items. "/d/d" is
    // missing from it because that item is new and was not part of the question.
    EXPECT_EQ(executions_[0], (Execution{"/a/photos.zip",
                                         "/d",
                                         {"a", "b", "c", "d"},
                                         ExtractPolicy::overwrite,
                                         {"/d/a", "/d/b", "/d/c"}}));
    // An accepted extraction closes the window.
    EXPECT_FALSE(controller_->window()->isVisible());

    list({"a", "z"}, {"/d/a"});
    alerts_.willAnswer(0);
    controller_->extract();
    // This is the third alert, after the cancelled and the accepted one. A single conflict
    // switches both texts to the singular.
    EXPECT_EQ(alerts_.shown()[2].messageText, "Replace 1 existing item?");
    EXPECT_EQ(alerts_.shown()[2].informativeText,
              "Extracting with Replace moves the existing item to the Trash before extracting over it. The "
              "replaced items can be recovered from the Trash.");

    // No conflict: no question, nothing confirmed.
    list({"z"}, {});
    controller_->extract();
    // The count stays at 3: the policy is still Replace, but with nothing to replace there is no
    // question.
    EXPECT_EQ(alerts_.shown().size(), 3u);
    EXPECT_EQ(executions_.back().confirmed, std::set<std::string>());
}

TEST_F(ExtractWindowTest, RefusedExecutionKeepsTheWindowOpenAndReturnPressesExtract) {
    executeAnswer_ = false;
    list({"a"}, {});
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent to the window itself, so Return has to work without the button having focus.
    QCoreApplication::sendEvent(controller_->window(), &returnKey);
    ASSERT_EQ(executions_.size(), 1u);
    EXPECT_EQ(executions_[0].policy, ExtractPolicy::keepBoth);
    // A refusal leaves the listing usable: the window stays open and Extract can be pressed again.
    EXPECT_TRUE(controller_->window()->isVisible());
    EXPECT_TRUE(controller_->extractButton()->isEnabled());

    controller_->closeButton()->click();
    EXPECT_FALSE(controller_->window()->isVisible());
    // Closing must not start an extraction, so the count is still the one from the Return key.
    EXPECT_EQ(executions_.size(), 1u);
}

TEST_F(ExtractWindowTest, RevealSelectedAndASecondArchiveKeepsThePolicy) {
    list({"one", "two", "three"}, {});
    EXPECT_FALSE(controller_->revealButton()->isEnabled());
    auto* selection = controller_->tableView()->selectionModel();
    const auto* model = controller_->tableModel();
    // Row 2 is selected before row 0, yet the paths are expected in row order: "/d/one", then
    // "/d/three".
    selection->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(controller_->revealButton()->isEnabled());
    controller_->revealButton()->click();
    EXPECT_EQ(revealed_, (std::vector<std::vector<std::string>>{{"/d/one", "/d/three"}}));

    controller_->selectPolicy(ExtractPolicy::skip);
    controller_->showListing("/a/other.zip", "/e");
    // The rows of the first archive must go at once, or they would appear under the second one's
    // name while it is being read.
    EXPECT_EQ(controller_->tableModel()->rowCount(), 0);
    EXPECT_EQ(controller_->archiveText(), QString("other.zip"));
    EXPECT_EQ(controller_->currentPolicy(), ExtractPolicy::skip);
    // Checked in the plan as well as in the control, since the two could otherwise drift apart
    // when the listing is replaced.
    EXPECT_EQ(controller_->plan().policy, ExtractPolicy::skip);
}

TEST_F(ExtractWindowTest, UnsafeAndRepeatedEntriesShowAsRefusedWithTheirReasonAndAreNeverReplaced) {
    controller_->selectPolicy(ExtractPolicy::overwrite);
    // The disk answers for "/d/.." and "/d/." as for any existing item.
    list({"../up.txt", "./dot.txt", "twice.txt", "twice.txt", "notes.txt"}, {"/d/..", "/d/."});
    ASSERT_EQ(controller_->tableModel()->rowCount(), 4);
    const std::tuple<QString, QString, QString> rows[] = {
        {"up.txt", "Refused", "Its path leads outside the destination folder"},
        {"dot.txt", "New", "dot.txt"},
        {"twice.txt", "Refused", "A name in this item is given twice in the archive"},
        {"notes.txt", "New", "notes.txt"}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(cellText(row, "name"), std::get<0>(rows[row]));
        EXPECT_EQ(cellText(row, "state"), std::get<1>(rows[row]));
        // For a refused item the destination column carries the reason in place of a name.
        EXPECT_EQ(cellText(row, "destination"), std::get<2>(rows[row]));
    }
    EXPECT_EQ(cellTone(0, "state"), ToolTone::red);
    EXPECT_EQ(cellTone(0, "name"), ToolTone::secondary);
    EXPECT_EQ(cellTone(0, "destination"), ToolTone::secondary);
    // The suffix follows from the policy alone. It appears here although no item is in conflict.
    EXPECT_EQ(controller_->statusLine(),
              QString("4 items \u00b7 2 refused \u00b7 2 will extract (conflicts replaced)"));

    // A refused row names no place to reveal.
    auto* selection = controller_->tableView()->selectionModel();
    selection->select(controller_->tableModel()->index(0, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The reason shown in the row must not be taken for a path, so this selection gives nothing to
    // reveal.
    EXPECT_FALSE(controller_->revealButton()->isEnabled());

    // Nothing to replace: no question about the parent folder.
    controller_->extract();
    EXPECT_TRUE(alerts_.shown().empty());
    ASSERT_EQ(executions_.size(), 1u);
    // "/d/.." exists, but its item is refused. Were it confirmed, Replace would be allowed to move
    // the parent folder to the Trash.
    EXPECT_EQ(executions_[0].confirmed, std::set<std::string>());

    controller_->selectPolicy(ExtractPolicy::skip);
    list({"../up.txt", "kept.txt"}, {"/d/..", "/d/kept.txt"});
    // A refused item is left out of the conflicts even when its path exists. Of the two items one
    // is refused and one skipped, which leaves 0 to extract.
    EXPECT_EQ(controller_->statusLine(),
              QString("2 items \u00b7 1 conflict \u00b7 1 refused \u00b7 0 will extract, 1 skipped"));
    EXPECT_FALSE(controller_->extractButton()->isEnabled());
}

TEST_F(ExtractWindowTest, AnOutwardLinkIsRefusedAndAnUnzipRenamedItemShowsTheNameItGets) {
    using Archives::ZipEntry;
    // The link would sit at "/d/up", and its target "../.." climbs above "/d". The second entry
    // has two names: the one listed in the archive and the one the file gets on disk.
    listEntries(std::vector<ZipEntry>{{"up", "up", ZipEntry::Kind::link, false, "../.."},
                                      {"new^Jline.txt", "newline.txt"},
                                      {"locked.txt", "locked.txt", ZipEntry::Kind::file, true}},
                {});
    ASSERT_EQ(controller_->tableModel()->rowCount(), 3);
    EXPECT_EQ(cellText(0, "state"), QString("Refused"));
    EXPECT_EQ(cellText(0, "destination"), QString("Link points outside the destination folder"));
    EXPECT_EQ(cellText(1, "name"), QString("new^Jline.txt"));
    EXPECT_EQ(cellText(1, "state"), QString("New"));
    // The name column keeps the listed name, while the destination shows the name the file will
    // really have.
    EXPECT_EQ(cellText(1, "destination"), QString("newline.txt"));
    EXPECT_EQ(cellText(2, "destination"), QString("Encrypted: it needs a password"));
    // One item that can be extracted is enough to keep the button on, despite the refused link
    // beside it.
    EXPECT_TRUE(controller_->extractButton()->isEnabled());

    // Listed alone, the refused link leaves nothing to do, so the button goes off.
    listEntries(std::vector<ZipEntry>{{"up", "up", ZipEntry::Kind::link, false, "../.."}}, {});
    EXPECT_EQ(controller_->statusLine(), QString("1 item \u00b7 1 refused \u00b7 0 will extract"));
    EXPECT_FALSE(controller_->extractButton()->isEnabled());
}

// What unzip cannot write is refused in the preview with its own reason, never shown as New.
TEST_F(ExtractWindowTest, AMethodUnzipCannotUndoAndANameTooLongAreRefusedWithTheirReason) {
    using Archives::ZipEntry;
    ZipEntry lzma{"big.txt", "big.txt"};
    lzma.unsupportedMethod = "LZMA";
    // 300 bytes is over the 255 that common Linux file systems allow for one name.
    const std::string longName(300, 'l');
    listEntries(std::vector<ZipEntry>{lzma, {"deep/" + longName, "deep/" + longName}, {"ok.txt", "ok.txt"}},
                {});
    ASSERT_EQ(controller_->tableModel()->rowCount(), 3);
    EXPECT_EQ(cellText(0, "state"), QString("Refused"));
    EXPECT_EQ(cellText(0, "destination"),
              QString("Compressed with LZMA, which this system's unzip can't extract"));
    // The long name lies inside "deep", but rows stand for top-level items, so the whole folder is
    // refused for the sake of one entry in it.
    EXPECT_EQ(cellText(1, "name"), QString("deep"));
    EXPECT_EQ(cellText(1, "state"), QString("Refused"));
    EXPECT_EQ(cellText(1, "destination"), QString("Name too long"));
    EXPECT_EQ(cellText(2, "state"), QString("New"));
    // "big.txt" and "deep" are refused, each for its own reason, and only "ok.txt" will extract.
    EXPECT_EQ(controller_->statusLine(), QString("3 items \u00b7 2 refused \u00b7 1 will extract"));
}

} // namespace
} // namespace veltrip
