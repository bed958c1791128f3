/*
 * Drives the compare window with scripted folders in place of real ones: callbacks stand in for
 * the folder pickers, the folder listings and the start of the sync. A request lists both folders
 * away from the test's thread and posts its result to a main queue that moves only when pumped, so
 * a test waits with finishComparisons() before it reads the plan, the columns or the status. Held
 * listings make it possible to overlap two requests in a known order. The second group of tests
 * goes through the preset menu and the stored preset list, with the name dialog answered by a
 * scripted alert.
 */
#include "AccessibleControl.h"
#include "EventCeiling.h"
#include "Fakes/FakeWindowServer.h"
#include "GuiTest.h"
#include "ScriptedAlertPresenter.h"

#include "Veltrip/CompareSync/CompareSyncWindowController.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripCore/StoredLists/SyncPresets.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <set>

namespace veltrip {
namespace {

using CompareSync::Entry;
using CompareSync::EntryKind;
using Controller = CompareSyncWindowController;

// The date is the same for every entry, so between two files of one name the size alone decides: 2
// against 2 is Same, 3 against 1 is Changed.
Entry file(const std::string& folder, const std::string& name, std::int64_t size) {
    return Entry(name, folder + "/" + name, EntryKind::file, size, Date{1000});
}

class CompareSyncWindowTest : public testing::GuiTest {
protected:
    // The fake window server and the manual clock are put in place before controller() builds the
    // window on its first use.
    void SetUp() override {
        GuiTest::SetUp();
        WindowSpaceRepair::useServices(server_, clock_);
    }
    void TearDown() override {
        // A comparison held at its gate must end before the controller waits for it.
        if (!released_)
            release_.set_value();
        // The controller goes while the base class is still set up and while the queue, the maps
        // and the mutex its callbacks use are alive.
        controller_.reset();
        GuiTest::TearDown();
    }

    // Built on first use, so a test can fill the folders and choices beforehand. A test may also
    // reset it early; TearDown's own reset then does nothing.
    Controller& controller() {
        if (!controller_) {
            controller_ = std::make_unique<Controller>(
                [this] { return pick(sourceChoices_); }, [this] { return pick(targetChoices_); },
                [this](const std::string& folder) { return snapshot(folder); },
                [this](const CompareSync::Plan& plan) {
                    // The plan is kept for the test to look at, and the answer decides the status:
                    // nullopt means the sync was queued, a text is shown as the reason it was not.
                    executed_.push_back(plan);
                    return executeAnswer_;
                },
                mainQueue_, alerts_);
        }
        return *controller_;
    }

    // Lists a folder for a comparison, on a thread other than the test's. The call is recorded
    // before any waiting, so a test can tell that a held listing has begun. nullopt means the
    // folder is not there, while an empty vector is an existing folder without files.
    std::optional<std::vector<Entry>> snapshot(const std::string& folder) {
        std::shared_future<void> gate;
        {
            // The lock covers the lookup and is let go before the wait. Held across the wait, it
            // would block the test's thread, which takes the same mutex to read listed_, as well
            // as the listing of any other folder.
            std::lock_guard lock(mutex_);
            listed_.push_back(folder);
            if (gates_.count(folder))
                gate = gates_[folder];
        }
        if (gate.valid())
            gate.wait();
        std::lock_guard lock(mutex_);
        // Looked up after the gate opens, so a held listing returns the folder as it is on
        // release.
        if (missing_.count(folder))
            return std::nullopt;
        // A folder nobody filled in comes back as empty, not as missing: several tests use "/dst"
        // or "/b/Backup" this way. A missing folder has to be named in missing_.
        return folders_[folder];
    }

    // Answers one picker dialog by taking the front choice off the list. A nullopt in the list is
    // a cancel, and so is a list that has run out: with {nullopt, "/picked"} the first call
    // cancels, the second picks and a third would cancel.
    static std::optional<std::string> pick(std::vector<std::optional<std::string>>& choices) {
        if (choices.empty())
            return std::nullopt;
        auto choice = choices.front();
        choices.erase(choices.begin());
        return choice;
    }

    // Lets every comparison under way hand its result over, then delivers it.
    void finishComparisons() {
        ASSERT_TRUE(mainQueue_.pumpUntil([&] { return controller().comparisonsRunning() == 0; },
                                         testing::eventCeiling));
        mainQueue_.pump();
    }

    // Shows the pair without a preset and waits for the result. Tests that look at the state in
    // between call the controller's show() directly.
    void show(std::optional<std::string> source, std::optional<std::string> target) {
        controller().show(std::move(source), std::move(target), std::nullopt);
        finishComparisons();
    }

    // Reads one column from top to bottom through cellText(), with the row count taken from the
    // plan, so an expected list also fixes the order and number of rows.
    std::vector<std::string> column(const char* identifier) {
        std::vector<std::string> texts;
        for (int row = 0; row < int(controller().plan().rows.size()); ++row)
            texts.push_back(controller().cellText(row, identifier).toStdString());
        return texts;
    }

    std::string status() { return controller().statusText().toStdString(); }

    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
    PumpedMainQueue mainQueue_;
    testing::ScriptedAlertPresenter alerts_;
    // Guards the maps and the list below that snapshot() uses, since listings run beside the test.
    // The tests touch them without the lock only when no comparison is under way.
    std::mutex mutex_;
    std::map<std::string, std::vector<Entry>> folders_;
    // Folders that are not there at all, as opposed to empty ones.
    std::set<std::string> missing_;
    // A folder with an entry here is listed only once its future is ready; one without an entry is
    // listed at once.
    std::map<std::string, std::shared_future<void>> gates_;
    std::vector<std::string> listed_;
    std::vector<std::optional<std::string>> sourceChoices_;
    std::vector<std::optional<std::string>> targetChoices_;
    std::vector<CompareSync::Plan> executed_;
    // Left empty, the sync counts as queued.
    std::optional<std::string> executeAnswer_;
    std::promise<void> release_;
    // Says that release_ has been fulfilled. A promise takes its value once and throws the second
    // time, so a test that opens the gate sets this and TearDown leaves the promise alone.
    bool released_ = false;
    // Declared last and therefore destroyed first, before the members its callbacks reach through
    // this.
    std::unique_ptr<Controller> controller_;
};

// One filled field is not a pair: the window keeps its empty state and no folder is listed, not
// even the one that is known. A refresh still puts its own message in the status.
TEST_F(CompareSyncWindowTest, AnEmptyFieldAsksForTwoFoldersWithoutComparing) {
    show("/src", std::nullopt);
    EXPECT_TRUE(controller().isEmptyStateVisible());
    EXPECT_FALSE(controller().executeButton()->isEnabled());
    EXPECT_EQ(status(), "Choose two folders to compare.");
    EXPECT_TRUE(listed_.empty());

    controller().refresh();
    EXPECT_EQ(status(), "Refreshed compare preview.");
}

// Blanks around the path and the slash at its end are dropped before the two are compared, so "
// /same/ " equals "/same". The refusal comes before any listing, and the empty state is hidden
// because both fields are filled.
TEST_F(CompareSyncWindowTest, OneFolderTypedTwiceIsRefused) {
    folders_["/same"] = {file("/same", "a", 1)};
    controller().sourceField()->setText("/same");
    controller().targetField()->setText(" /same/ ");
    controller().pathEdited();
    finishComparisons();
    EXPECT_EQ(status(), "Source and target must be different folders.");
    EXPECT_FALSE(controller().isEmptyStateVisible());
    EXPECT_TRUE(controller().plan().rows.empty());
    EXPECT_FALSE(controller().executeButton()->isEnabled());
    EXPECT_TRUE(listed_.empty());
}

TEST_F(CompareSyncWindowTest, ShowsTheComparisonAndQueuesTheSync) {
    // By name: new.txt is in the source alone, same.txt has size 2 on both sides, grown is 3
    // against 1, and extra is in the target alone. That makes one row of each state and two items
    // to carry out, grown and new.txt.
    folders_["/src"] = {file("/src", "new.txt", 1), file("/src", "same.txt", 2), file("/src", "grown", 3)};
    folders_["/dst"] = {file("/dst", "same.txt", 2), file("/dst", "grown", 1), file("/dst", "extra", 4)};
    // Called without the helper's wait: nothing pumps the queue before the next checks, so the
    // interim status and the disabled button can be seen.
    controller().show("/src/", "/dst", std::nullopt);
    EXPECT_EQ(status(), "Comparing folders…");
    EXPECT_FALSE(controller().executeButton()->isEnabled());
    finishComparisons();

    EXPECT_FALSE(controller().isEmptyStateVisible());
    EXPECT_EQ(column(Controller::nameColumn),
              (std::vector<std::string>{"extra", "grown", "new.txt", "same.txt"}));
    EXPECT_EQ(column(Controller::stateColumn),
              (std::vector<std::string>{"Missing", "Changed", "New", "Same"}));
    EXPECT_EQ(column(Controller::actionColumn), (std::vector<std::string>{"-", "Update", "Copy", "-"}));
    // The two path columns differ for a one-sided item: extra has no source and shows "-", while
    // new.txt already shows the target path it would be copied to.
    EXPECT_EQ(column(Controller::sourceColumn),
              (std::vector<std::string>{"-", "/src/grown", "/src/new.txt", "/src/same.txt"}));
    EXPECT_EQ(column(Controller::targetColumn),
              (std::vector<std::string>{"/dst/extra", "/dst/grown", "/dst/new.txt", "/dst/same.txt"}));
    EXPECT_EQ(status(),
              "2 item(s) ready to copy or update. Missing target-only items are previewed but not deleted.");
    ASSERT_TRUE(controller().executeButton()->isEnabled());

    controller().executeButton()->click();
    ASSERT_EQ(executed_.size(), 1u);
    EXPECT_EQ(executed_[0].executableCount(), 2u);
    finishComparisons();
    EXPECT_EQ(status(), "Queued 2 copy/update item(s).");

    // The second run is turned down by the callback, and its text must replace the usual "Queued"
    // status.
    executeAnswer_ = "The target folder is no longer there. Choose it again.";
    controller().execute();
    finishComparisons();
    EXPECT_EQ(status(), "The target folder is no longer there. Choose it again.");
}

// Compared as empty, a missing target would offer the whole source for copying, and a missing
// source would show the target's files as target-only rows. The plan must stay empty and the
// button off instead.
TEST_F(CompareSyncWindowTest, AFolderThatIsNotThereIsSaidSoInsteadOfComparedAsEmpty) {
    folders_["/src"] = {file("/src", "a", 1), file("/src", "b", 2)};
    struct Case {
        std::string source;
        std::string target;
        std::optional<std::string> message;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"/src", "/gone", std::nullopt, "The target folder isn't there. Choose an existing folder."},
        {"/gone", "/src", std::nullopt, "The source folder isn't there. Choose an existing folder."},
        // A message still has the last word; the plan stays empty all the same.
        {"/src", "/gone", "Refreshed compare preview.", "Refreshed compare preview."},
    };
    missing_ = {"/gone"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " → " + c.target);
        show("/src", "/dst"); // a plan with rows first, which must not stay
        // "/dst" was never filled in and so lists as empty, which makes both source files New: two
        // rows that the next comparison has to clear.
        ASSERT_EQ(controller().plan().rows.size(), 2u);
        controller().sourceField()->setText(QString::fromStdString(c.source));
        controller().targetField()->setText(QString::fromStdString(c.target));
        // The message stands for a refresh, whose text outranks the one about the missing folder;
        // without it the edit is finished in the ordinary way.
        if (c.message)
            controller().refresh();
        else
            controller().pathEdited();
        finishComparisons();
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(controller().plan().rows.empty());
        EXPECT_FALSE(controller().executeButton()->isEnabled());
        EXPECT_FALSE(controller().isEmptyStateVisible());
    }
}

// Equal files and target-only files are rows without work, so the count is 0 and the button is
// off. Once a file to copy turns up the button is on, and then the Return key is tried.
TEST_F(CompareSyncWindowTest, NothingToCopyLeavesTheButtonOffAndReturnStartsNothing) {
    folders_["/src"] = {file("/src", "same", 1)};
    folders_["/dst"] = {file("/dst", "same", 1), file("/dst", "extra", 1)};
    show("/src", "/dst");
    EXPECT_EQ(status(),
              "0 item(s) ready to copy or update. Missing target-only items are previewed but not deleted.");
    EXPECT_FALSE(controller().executeButton()->isEnabled());

    folders_["/src"].push_back(file("/src", "fresh", 1));
    controller().refresh();
    finishComparisons();
    ASSERT_TRUE(controller().executeButton()->isEnabled());
    EXPECT_EQ(status(), "Refreshed compare preview.");
    // Return goes to a path field and to the window itself, with the button enabled: neither may
    // set off the sync as a default button would.
    for (QWidget* target : {static_cast<QWidget*>(controller().sourceField()), controller().window()}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    finishComparisons();
    EXPECT_TRUE(executed_.empty());

    // Going away with a field in focus ends its editing: that must not start another comparison.
    controller().window()->activateWindow();
    controller().sourceField()->setFocus();
    controller().sourceField()->setText("/src/");
    QCoreApplication::processEvents();
    controller_.reset();
}

// Overlaps two comparisons: the first is held while listing "/slow", the second finishes, then the
// first is let go. Its late result must not replace the newer plan.
TEST_F(CompareSyncWindowTest, ANewerRequestWinsOverASlowerOlderOne) {
    // The future can be taken from the promise once; sharing it gives a copyable handle that
    // snapshot() can wait on outside its lock.
    gates_["/slow"] = release_.get_future().share();
    folders_["/slow"] = {file("/slow", "old", 1)};
    folders_["/fast"] = {file("/fast", "a", 1), file("/fast", "b", 1)};
    controller().show("/slow", "/dst", std::nullopt);
    // Waits until the older comparison is inside its listing. Without this the newer request could
    // come first, and the order of listed_ checked at the end would be left to chance.
    ASSERT_TRUE(mainQueue_.pumpUntil(
        [&] {
            std::lock_guard lock(mutex_);
            return !listed_.empty();
        },
        testing::eventCeiling));

    controller().sourceField()->setText("/fast");
    // Waits for the newer plan itself, since finishComparisons() would wait for the comparison
    // still held at the gate.
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return controller().plan().sourceRoot == "/fast"; },
                                     testing::eventCeiling));
    EXPECT_EQ(column(Controller::nameColumn), (std::vector<std::string>{"a", "b"}));

    release_.set_value();
    released_ = true;
    finishComparisons();
    EXPECT_EQ(controller().plan().sourceRoot, "/fast");
    EXPECT_EQ(column(Controller::nameColumn), (std::vector<std::string>{"a", "b"}));
    // One generation for show() and one for the typed path; the late result adds none.
    EXPECT_EQ(controller().scanGeneration(), 2);
    // The older comparison, once it gets on, sees it lost and lists no second folder: at a million
    // files that would hold two comparisons' memory at once.
    EXPECT_EQ(listed_, (std::vector<std::string>{"/slow", "/fast", "/dst"}));
}

// The generation counts the comparisons asked for, which shows that a change starts exactly one: 1
// after show(), 2 after the text set by accessibility, 3 after the picked folder.
TEST_F(CompareSyncWindowTest, AnyChangeOfAPathComparesAgainAndFillingAFieldComparesOnce) {
    namespace Accessible = testing::AccessibleControl;
    folders_["/src"] = {file("/src", "a", 1)};
    folders_["/dst"] = {};
    folders_["/other"] = {file("/other", "a", 1)};
    show("/src", "/dst");
    ASSERT_EQ(controller().scanGeneration(), 1);
    EXPECT_EQ(column(Controller::stateColumn), std::vector<std::string>{"New"});

    // A screen reader sets the whole text at once and never ends an editing.
    ASSERT_TRUE(Accessible::setText(controller().targetField(), "/other"));
    finishComparisons();
    EXPECT_EQ(controller().plan().targetRoot, "/other");
    // "/other" holds an "a" of the same size and date, so the row turns from New to Same, which
    // proves that the new target was really listed.
    EXPECT_EQ(column(Controller::stateColumn), std::vector<std::string>{"Same"});
    EXPECT_EQ(controller().scanGeneration(), 2);

    // A picked folder fills its field and compares once, not once more for the filling.
    targetChoices_ = {std::string("/dst")};
    controller().chooseTarget();
    finishComparisons();
    EXPECT_EQ(controller().plan().targetRoot, "/dst");
    EXPECT_EQ(controller().scanGeneration(), 3);
}

// The first source choice is a cancel and must leave "/old" alone; the second fills the field.
// "/other" lists as empty, so the picked folder's one file is New.
TEST_F(CompareSyncWindowTest, PickersFillTheFieldsAndACancelChangesNothing) {
    folders_["/picked"] = {file("/picked", "x", 1)};
    show("/old", std::nullopt);
    sourceChoices_ = {std::nullopt, std::string("/picked")};
    targetChoices_ = {std::string("/other")};
    controller().chooseSource();
    EXPECT_EQ(controller().sourceField()->text(), QString("/old"));
    controller().chooseSource();
    controller().chooseTarget();
    finishComparisons();
    EXPECT_EQ(controller().sourceField()->text(), QString("/picked"));
    EXPECT_EQ(column(Controller::stateColumn), (std::vector<std::string>{"New"}));
}

class CompareSyncPresetsTest : public CompareSyncWindowTest {
protected:
    // Has the controller bring the menu up to date, as opening it would, and lists the top level
    // alone; the entries under "Delete Preset" are not included.
    std::vector<std::string> menuTitles() {
        controller().menuNeedsUpdate();
        std::vector<std::string> titles;
        for (QAction* item : controller().presetsMenu()->actions())
            titles.push_back(item->isSeparator() ? "---" : item->text().toStdString());
        return titles;
    }

    // Searches the menu as last built, so menuTitles() has to come first. Top-level items come
    // before those in a submenu. A preset is listed twice, as "Photos - Pictures → Backup" to
    // apply it and as plain "Photos" under the delete entry, so the title decides which action is
    // returned.
    QAction* menuItem(const std::string& title) {
        for (QAction* item : controller().presetsMenu()->actions()) {
            if (item->text().toStdString() == title)
                return item;
            if (item->menu()) {
                for (QAction* inner : item->menu()->actions()) {
                    if (inner->text().toStdString() == title)
                        return inner;
                }
            }
        }
        return nullptr;
    }
};

// Names are compared trimmed and without regard to case: "  photos " finds "Photos", keeps the
// stored spelling and takes over the new folders, leaving one preset and not two.
TEST_F(CompareSyncPresetsTest, SavingUnderANameInAnotherLetterCaseUpdatesThatPreset) {
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Save Current as Preset…", "---", "No Saved Presets"}));
    ASSERT_TRUE(SyncPresets::save(SyncPresets::saving("Photos", "/a/Pictures", "/b/Backup", {}, Date{1})));

    show("/c/Camera", "/d/Archive");
    alerts_.willAnswer(0, "  photos ");
    controller().saveCurrentAsPreset();
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "Save Sync Preset");
    EXPECT_EQ(alerts_.shown()[0].informativeText,
              "This preset will remember the pairing Camera \u2192 Archive.");
    // The proposed name is made of the last part of each path, so "/c/Camera" and "/d/Archive"
    // give "Camera → Archive".
    EXPECT_EQ(alerts_.shown()[0].textField, std::optional<std::string>("Camera \u2192 Archive"));
    EXPECT_EQ(status(), "Updated preset \"Photos\".");
    auto presets = SyncPresets::load();
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].name, "Photos");
    EXPECT_EQ(presets[0].sourcePath, "/c/Camera");

    // Answered without a text, the dialog keeps the proposed name. No preset is called that yet,
    // so this one is added instead of updating the first.
    alerts_.willAnswer(0);
    controller().saveCurrentAsPreset();
    EXPECT_EQ(status(), "Saved preset \"Camera \u2192 Archive\".");
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{
                                "Save Current as Preset…", "---", "Photos - Camera \u2192 Archive",
                                "Camera \u2192 Archive - Camera \u2192 Archive", "---", "Delete Preset"}));

    // A name of blanks is empty after trimming and is refused, although the dialog was confirmed.
    alerts_.willAnswer(0, "   ");
    controller().saveCurrentAsPreset();
    EXPECT_EQ(status(), "Enter a name to save a preset.");
    // Button 1 is the cancel: the typed name is ignored and the two presets stay as they were.
    alerts_.willAnswer(1, "Other");
    controller().saveCurrentAsPreset();
    EXPECT_EQ(SyncPresets::load().size(), 2u);
}

// The pair is checked before the dialog, so no alert comes up. "/a" and "/a/" are one folder; a
// field left empty gets a message of its own.
TEST_F(CompareSyncPresetsTest, SavingNeedsTwoDifferentFolders) {
    show("/a", "/a/");
    controller().saveCurrentAsPreset();
    EXPECT_TRUE(alerts_.shown().empty());
    EXPECT_EQ(status(), "Source and target must be different folders.");
    show("/a", std::nullopt);
    controller().saveCurrentAsPreset();
    EXPECT_EQ(status(), "Choose two different folders before saving a preset.");
}

TEST_F(CompareSyncPresetsTest, ApplyingAndDeletingPresets) {
    folders_["/a/Pictures"] = {file("/a/Pictures", "p", 1)};
    ASSERT_TRUE(SyncPresets::save(SyncPresets::saving("Photos", "/a/Pictures", "/b/Backup", {}, Date{1})));
    // Called for its effect: it fills the menu that menuItem() searches.
    menuTitles();
    QAction* apply = menuItem("Photos - Pictures \u2192 Backup");
    ASSERT_NE(apply, nullptr);
    apply->trigger();
    finishComparisons();
    EXPECT_EQ(controller().sourceField()->text(), QString("/a/Pictures"));
    EXPECT_EQ(controller().targetField()->text(), QString("/b/Backup"));
    EXPECT_EQ(status(), "Applied preset \"Photos\".");
    EXPECT_EQ(controller().plan().rows.size(), 1u);

    // The bare name is the entry in the delete submenu; the item that applies the preset also
    // carries the folder pair.
    QAction* remove = menuItem("Photos");
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    EXPECT_EQ(status(), "Deleted preset \"Photos\".");
    EXPECT_TRUE(SyncPresets::load().empty());
    // Deleting removes the stored preset and nothing else: the fields and the plan it once filled
    // stay.
    EXPECT_EQ(controller().sourceField()->text(), QString("/a/Pictures"));
    EXPECT_EQ(controller().plan().rows.size(), 1u);

    // The menu was built before the deletion: its item now names a preset that is gone.
    apply->trigger();
    EXPECT_EQ(status(), "That preset is no longer available.");
    // An unknown preset is not replaced by the folders passed with it: "/x" and "/y" are ignored
    // and the fields keep the earlier pair.
    controller().show("/x", "/y", std::string("gone"));
    finishComparisons();
    EXPECT_EQ(status(), "That preset is no longer available.");
    EXPECT_EQ(controller().sourceField()->text(), QString("/a/Pictures"));
}

} // namespace
} // namespace veltrip
