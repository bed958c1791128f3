/*
 * Drives the destinations window through its controller, with the outside world replaced by
 * callbacks that record what was asked. A folder read stays queued until the test answers it, a
 * rename prompt returns a preset answer, and offers to set up automation are collected. The saved
 * Favorites list is shared by both sides: tests write it before the window is shown and read it
 * back after an action, which tells a stored change from a merely displayed one. Since showWindow
 * is what brings saved records into the table, saving has to come first.
 */
#include "GuiTest.h"

#include "LayoutChecks.h"

#include "Veltrip/Destinations/DestinationManagerWindowController.h"
#include "Veltrip/EmptyStateView.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <sys/stat.h>

namespace veltrip {
namespace {

class DestinationManagerWindowTest : public testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        makeController();
    }
    // The controller goes before the base class takes down the environment its window lives in.
    void TearDown() override {
        controller.reset();
        GuiTest::TearDown();
    }

    // The callbacks capture the fixture, so the controller must not outlive it. The reader keeps
    // the completion instead of calling it, which lets a test look at the window in the middle of
    // a read.
    void makeController() {
        controller = std::make_unique<DestinationManagerWindowController>(
            [this](std::function<void(CurrentFinderFolder)> completion) {
                ++reads;
                pending.push_back(std::move(completion));
            },
            DestinationManagerWindowController::Prompts{
                [this](const Favorites::Destination& record) {
                    // The record is copied before the answer is given, so a test can check what
                    // the prompt was asked even when the answer is a cancel.
                    renamePrompts.push_back(record);
                    return renameAnswer;
                },
                [this](const FileManagerName& fileManager) { automationOffers.push_back(fileManager); }});
    }

    // The result of mkdir is not checked, so naming the same folder twice simply gives its path
    // again.
    std::string folder(const std::string& name) {
        const std::string made = path(name);
        ::mkdir(made.c_str(), 0755);
        return made;
    }

    // Answers the oldest read and needs at least one to be waiting. The completion is taken out of
    // the queue before it runs, so a read that it starts can be appended without disturbing the
    // one in progress.
    void answer(const CurrentFinderFolder& folder) {
        auto completion = std::move(pending.front());
        pending.erase(pending.begin());
        completion(folder);
    }

    // Saves first and shows second, because the table is filled from the saved records. A failed
    // save ends this helper but not the test that called it.
    void store(const std::vector<std::string>& paths) {
        ASSERT_TRUE(Favorites::saveRecords(Favorites::records(paths)));
        controller->showWindow();
    }

    // Reads the first column from top to bottom, so the result also shows the order.
    std::vector<std::string> shownLabels() const {
        std::vector<std::string> labels;
        for (int row = 0; row < controller->tableView()->rowCount(); ++row)
            labels.push_back(controller->tableView()->item(row, 0)->text().toStdString());
        return labels;
    }

    // Declared ahead of the records its callbacks write to, so implicit destruction would end it
    // last; TearDown resets it while they all still exist.
    std::unique_ptr<DestinationManagerWindowController> controller;
    std::vector<std::function<void(CurrentFinderFolder)>> pending;
    // Counts reads ever started. Answered ones leave pending, so its size could not show that a
    // second click started nothing.
    int reads = 0;
    std::vector<Favorites::Destination> renamePrompts;
    // Without a value the prompt counts as cancelled, which is the state each test begins with.
    std::optional<std::string> renameAnswer;
    std::vector<FileManagerName> automationOffers;
};

// The order matters to other tests too, which press the add button as buttons()[0]. Until a name
// is set, the texts use the general "File Manager".
TEST_F(DestinationManagerWindowTest, HasTheWindowsButtonsInOrder) {
    std::vector<std::string> titles;
    for (QPushButton* each : controller->buttons())
        titles.push_back(each->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Add File Manager Folder", "Rename…", "Move Up", "Move Down",
                                                "Remove", "Validate", "Close"}));
    // The name arrives after the window was built, so the existing button has to change its text
    // and tip.
    controller->setFileManagerName({"GNOME Files"});
    EXPECT_EQ(controller->buttons()[0]->text(), "Add GNOME Files Folder");
    EXPECT_EQ(controller->buttons()[0]->toolTip(), "Add the folder open in GNOME Files to the destinations.");
    EXPECT_EQ(controller->window()->windowTitle(), "Destinations");
    EXPECT_EQ(controller->tableView()->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(controller->tableView()->horizontalHeaderItem(1)->text(), "Path");
}

TEST_F(DestinationManagerWindowTest, AnEmptyListShowsThePlaceholderUntilAFolderIsAdded) {
    EXPECT_TRUE(controller->isPlaceholderVisible());
    EXPECT_EQ(controller->statusText(), "No favorite destinations.");

    const std::string projects = folder("Projects");
    controller->buttons()[0]->click();
    // Stops here if the click started no read, since answer would otherwise take from an empty
    // queue.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(controller->isReadingFinderFolder());
    answer(CurrentFinderFolder::folder(projects));

    EXPECT_FALSE(controller->isReadingFinderFolder());
    EXPECT_FALSE(controller->isPlaceholderVisible());
    EXPECT_EQ(controller->statusText(), "Added Projects.");
    ASSERT_EQ(Favorites::loadRecords().size(), 1u);
    EXPECT_EQ(Favorites::loadRecords()[0].path, projects);
    EXPECT_EQ(shownLabels(), std::vector<std::string>{"Projects"});

    // Showing the window again replaces the last action's message with the count.
    controller->showWindow();
    EXPECT_EQ(controller->statusText(), "1 favorite destination(s).");
}

TEST_F(DestinationManagerWindowTest, AddingAListedFolderSavesNothingNew) {
    const std::string projects = folder("Projects");
    store({projects});
    controller->addCurrentFinderFolder();
    // The trailing slash makes the text differ from the saved path while the folder is the same,
    // so a plain string comparison would add it twice.
    answer(CurrentFinderFolder::folder(projects + "/"));
    EXPECT_EQ(controller->statusText(), "Destination already exists.");
    EXPECT_EQ(Favorites::loadRecords().size(), 1u);
}

TEST_F(DestinationManagerWindowTest, ASecondClickWhileReadingDoesNothing) {
    controller->addCurrentFinderFolder();
    controller->addCurrentFinderFolder();
    EXPECT_EQ(reads, 1);
    // A read that finds no folder still ends the reading state, which is why the next call is let
    // through and the count reaches 2.
    answer(CurrentFinderFolder::noFolder());
    controller->addCurrentFinderFolder();
    EXPECT_EQ(reads, 2);
}

// The two refusals differ in what follows: no folder gives advice alone, while refused access also
// offers to set up automation, passing on the file manager's name.
TEST_F(DestinationManagerWindowTest, TheReadersRefusalsBecomeStatusLinesNamingTheFileManager) {
    controller->addCurrentFinderFolder();
    answer(CurrentFinderFolder::noFolder());
    EXPECT_EQ(controller->statusText(),
              "The file manager isn\u2019t showing a folder in its front window. Open "
              "a folder in the file manager, then try again.");
    EXPECT_TRUE(automationOffers.empty());

    controller->setFileManagerName({"Nemo"});
    controller->addCurrentFinderFolder();
    answer(CurrentFinderFolder::accessRefused());
    EXPECT_EQ(controller->statusText(),
              "Can\u2019t read the folder open in Nemo: Setup Health\u2019s Automation row sets it up.");
    EXPECT_EQ(automationOffers, std::vector<FileManagerName>{{"Nemo"}});
    EXPECT_TRUE(Favorites::loadRecords().empty());
}

// The completion is taken out first so that it outlives the controller. When called, it must
// notice that the window is gone and save nothing.
TEST_F(DestinationManagerWindowTest, AnAnswerAfterTheWindowIsGoneIsDropped) {
    controller->addCurrentFinderFolder();
    auto completion = std::move(pending.front());
    controller.reset();
    completion(CurrentFinderFolder::folder(folder("Late")));
    EXPECT_TRUE(Favorites::loadRecords().empty());
}

// Showing the list selects no row, so both actions meet an empty selection and must leave prompt
// and store untouched.
TEST_F(DestinationManagerWindowTest, ActionsThatNeedASelectionSayWhenThereIsNone) {
    store({folder("A")});
    controller->renameSelected();
    EXPECT_EQ(controller->statusText(), "Select a destination to rename.");
    EXPECT_TRUE(renamePrompts.empty());
    controller->removeSelected();
    EXPECT_EQ(controller->statusText(), "Select a destination to remove.");
    EXPECT_EQ(Favorites::loadRecords().size(), 1u);
}

TEST_F(DestinationManagerWindowTest, RenameAsksWithTheLabelAndStoresTheAnswer) {
    store({folder("A"), folder("B")});
    controller->selectRow(1);
    // Set before the call, because the prompt is answered while renameSelected runs.
    renameAnswer = "Bee";
    controller->renameSelected();
    ASSERT_EQ(renamePrompts.size(), 1u);
    EXPECT_EQ(renamePrompts[0].displayLabel(), "B");
    EXPECT_EQ(controller->statusText(), "Renamed destination.");
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"A", "Bee"}));
    EXPECT_EQ(Favorites::loadRecords()[1].displayLabel(), "Bee");
}

TEST_F(DestinationManagerWindowTest, NothingIsCutAtTheSmallestSize) {
    testing::expectNothingClippedAtMinimumSize(controller->window());
    auto* placeholder = controller->window()->findChild<EmptyStateView*>();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->findChild<QLabel*>(QStringLiteral("symbol"))->pixmap().isNull());
}

// Uses the real dialog in place of the fixture's callback. The dialog blocks until it is closed,
// so the checks are queued beforehand and run inside its own event loop.
TEST_F(DestinationManagerWindowTest, TheRealRenamePromptAsksRenameFavoriteAboveThePath) {
    const Favorites::Destination record{"ID", "Tom & Jerry", "/home/u/<b>Cartoons</b>"};
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Rename Favorite");
        EXPECT_EQ(dialog->labelText(), "Rename Favorite\n/home/u/<b>Cartoons</b>");
        // With automatic format detection, the tags in this path would be taken as markup and
        // vanish from the label; plain text shows the name as it is on disk.
        EXPECT_EQ(dialog->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog->textValue(), "Tom & Jerry");
        dialog->setTextValue("Toons");
        dialog->accept();
    });
    EXPECT_EQ(DestinationManagerWindowController::askRename(record), "Toons");
}

TEST_F(DestinationManagerWindowTest, CancellingARenameChangesNothing) {
    store({folder("A")});
    // Puts a known line in the status first, so finding it unchanged proves that the cancelled
    // rename wrote none.
    controller->validateFavorites();
    controller->selectRow(0);
    controller->renameSelected();
    EXPECT_EQ(controller->statusText(), "All favorite destinations are available.");
    EXPECT_EQ(Favorites::loadRecords()[0].displayLabel(), "A");
}

// Expects no particular label for a blank answer: the entry must survive, and the table must show
// whatever label the store settled on.
TEST_F(DestinationManagerWindowTest, RenamingToBlankLeavesTheLabelToTheStore) {
    store({folder("A")});
    controller->selectRow(0);
    renameAnswer = "   ";
    controller->renameSelected();
    const auto stored = Favorites::loadRecords();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(shownLabels(), std::vector<std::string>{stored[0].displayLabel()});
}

TEST_F(DestinationManagerWindowTest, MovingFollowsTheEntryAndStopsAtTheEnds) {
    store({folder("A"), folder("B"), folder("C")});
    controller->selectRow(0);
    // A, B, C becomes B, A, C, and the selection goes with A from row 0 to row 1, so a repeated
    // move would carry the same entry on.
    controller->moveSelectedDown();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(controller->selectedRow(), 1);
    EXPECT_EQ(controller->statusText(), "Reordered destinations.");

    // Replaces the "Reordered" line, so that a move wrongly carried out at either end would show
    // in the status as well as in the order.
    controller->validateFavorites();
    controller->selectRow(0);
    controller->moveSelectedUp();
    controller->selectRow(2);
    controller->moveSelectedDown();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(controller->statusText(), "All favorite destinations are available.");

    controller->tableView()->clearSelection();
    controller->moveSelectedUp();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(DestinationManagerWindowTest, RemoveTakesTheSelectedEntryWithoutAsking) {
    store({folder("A"), folder("B")});
    controller->selectRow(0);
    controller->removeSelected();
    EXPECT_EQ(controller->statusText(), "Removed A.");
    EXPECT_EQ(shownLabels(), std::vector<std::string>{"B"});
    // B has moved up to row 0 after the first removal. Taking it out empties the list and brings
    // the placeholder back.
    controller->selectRow(0);
    controller->removeSelected();
    EXPECT_TRUE(controller->isPlaceholderVisible());
    EXPECT_EQ(controller->statusText(), "Removed B.");
}

// Of four entries, A and B are deleted after saving and C is a file, so three need attention and D
// does not. Existing on disk is not enough: an entry must be a folder. Validation reports and
// removes nothing.
TEST_F(DestinationManagerWindowTest, ValidateNamesTheMissingEntriesAndKeepsThem) {
    const std::string a = folder("A");
    const std::string b = folder("B");
    const std::string file = path("C");
    writeFile(file, "not a folder");
    store({a, b, file, folder("D")});
    ::rmdir(a.c_str());
    ::rmdir(b.c_str());
    controller->validateFavorites();
    EXPECT_EQ(controller->statusText(), "3 destination(s) need attention: A, B, C");
    EXPECT_EQ(Favorites::loadRecords().size(), 4u);
}

TEST_F(DestinationManagerWindowTest, ReopeningShowsChangesMadeElsewhere) {
    controller->showWindow();
    EXPECT_TRUE(controller->window()->isVisible());
    // Saved past the controller, as another part of the app could do it; the next showWindow must
    // load it.
    ASSERT_TRUE(Favorites::saveRecords(Favorites::records({folder("Elsewhere")})));
    controller->closePanel();
    EXPECT_FALSE(controller->window()->isVisible());
    controller->showWindow();
    EXPECT_EQ(shownLabels(), std::vector<std::string>{"Elsewhere"});
    EXPECT_EQ(controller->statusText(), "1 favorite destination(s).");
}

} // namespace
} // namespace veltrip
