/*
 * Opens the app's windows, menus and alerts on one simulated GNOME Files desktop and gathers their
 * texts into a single set. The set is then checked two ways: testing::otherDesktopWord must find
 * nothing in an entry, and a list of exact GNOME Files sentences must be present. The fixture
 * first swaps the system probes for fixed answers, so Setup Health's texts do not depend on the
 * machine. The test alternates between opening things, letting events settle and collecting,
 * because a text that is absent at the moment of a collection is missed.
 */
#include "AppJobsTest.h"
#include "EventCeiling.h"
#include "OtherDesktopWords.h"
#include "PngBytes.h"
#include "StoredZipWriter.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/Destinations/DestinationsFeature.h"
#include "Veltrip/ElidingLabel.h"
#include "Veltrip/SetupHealth/SetupHealthFeature.h"
#include "Veltrip/SetupHealth/SetupHealthWindowController.h"
#include "Veltrip/Shelf/QtShelfPanel.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/Preferences.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace veltrip {
namespace {

// Every text a widget shows or hands to assistive technology: titles, labels, buttons, fields, menu
// entries, choices, list cells and headers, tips and accessible names. Only what is on screen counts:
// the log is never read.
class ShownTexts {
public:
    // The visibility test is made on the top-level window alone. findChildren goes down through
    // all descendants, so a child that is hidden inside a visible window is read too. A child
    // dialog can be reached twice, as a window and as a descendant, which the set absorbs.
    void addWindows() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            add(window);
            for (QWidget* child : window->findChildren<QWidget*>())
                add(child);
        }
    }

    // Reads a menu without popping it up and follows submenus to any depth. Qt derives an action's
    // tip from its text when none was set, so the two calls often add nearly the same words.
    void addMenu(const QMenu& menu) {
        add(menu.title());
        for (const QAction* action : menu.actions()) {
            add(action->text());
            add(action->toolTip());
            if (action->menu())
                addMenu(*action->menu());
        }
    }

    // Empty texts are dropped here so that callers need not test for them and the size of the set
    // counts real texts.
    void add(const QString& text) {
        if (!text.isEmpty())
            texts_.insert(text.toStdString());
    }

    const std::set<std::string>& texts() const { return texts_; }
    // Matches a whole text, not a part of one: "Set Up GNOME Files" is not found inside a longer
    // sentence.
    bool contains(const std::string& text) const { return texts_.count(text) != 0; }

private:
    // The type checks are separate ifs, not a chain, so a widget that matches two of them gives
    // the texts of both.
    void add(const QWidget* widget) {
        add(widget->windowTitle());
        add(widget->toolTip());
        add(widget->statusTip());
        add(widget->whatsThis());
        add(widget->accessibleName());
        add(widget->accessibleDescription());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(label->text());
        // A label cut short to fit shows part of its text; all of it is what it says.
        if (const auto* eliding = dynamic_cast<const ElidingLabel*>(widget))
            add(eliding->fullText());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(button->text());
        if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            add(field->text());
            add(field->placeholderText());
        }
        if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
            add(text->toPlainText());
        // A closed combo box shows its current entry alone; the loop takes the other choices as
        // well.
        if (const auto* choice = qobject_cast<const QComboBox*>(widget))
            for (int index = 0; index < choice->count(); ++index)
                add(choice->itemText(index));
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            addMenu(*menu);
        // A view may have no model yet, and addCells needs a real one.
        if (const auto* list = qobject_cast<const QAbstractItemView*>(widget); list && list->model())
            addCells(*list->model());
        for (const QAction* action : widget->actions()) {
            add(action->text());
            add(action->toolTip());
        }
    }

    // Reads the top-level rows, since no parent index is passed. A cell or header without a value
    // gives an empty string, which add drops.
    void addCells(const QAbstractItemModel& model) {
        for (int column = 0; column < model.columnCount(); ++column)
            add(model.headerData(column, Qt::Horizontal).toString());
        // Caps the rows so that a long list stays cheap to scan: 3 rows are read in full, while
        // 400 rows stop after 50.
        for (int row = 0; row < std::min(model.rowCount(), 50); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                    add(model.data(model.index(row, column), role).toString());
    }

    std::set<std::string> texts_;
};

// The app with GNOME Files owning the file-manager service, on a desktop where every setup point
// needs a step, so that every row of Setup Health shows its guidance and its button.
class DesktopWordingTest : public testing::AppJobsTest {
protected:
    // The base class goes first, then the whole struct is replaced. Members not named in the
    // initializer take their defaults rather than keeping what the base may have set.
    void SetUp() override {
        AppJobsTest::SetUp();
        setupHealthSystem_ = SetupHealthSystem{
            .appProgram = "/nonexistent/veltrip",
            .extensionProgram = "/nonexistent/veltrip-extension",
            .windowManager =
                [] {
                    return WindowManagerCheck::Report{true, "Openbox", {"_NET_ACTIVE_WINDOW"}};
                },
            .finderAutomation = [](bool) { return AutomationPermissionStatus::denied; },
            .prepareFileManager = [] { return SetupHealthSystem::FileManagerStep{}; },
            .start =
                [](const std::string&, const std::vector<std::string>&) {
                    // Nothing is launched: the arguments are ignored and a fixed result comes
                    // back.
                    return ProcessStarter::Result{4242, {}};
                },
        };
    }

    // Work can pass back and forth between the main queue and Qt's event loop, so both are served
    // five times in turn. No condition is awaited, so a result that needs real time calls for
    // pumpUntil instead.
    void settle() {
        for (int round = 0; round < 5; ++round) {
            mainQueue_.pump();
            QApplication::processEvents();
        }
    }

    // Reaches the Qt view behind the panel interface, which holds as long as the app under test
    // built a QtShelfPanel.
    ShelfView& shelfView() {
        auto* panel = dynamic_cast<QtShelfPanel*>(&delegate().shelf().shelfWindowController().panel());
        EXPECT_NE(panel, nullptr);
        return panel->view();
    }
};

TEST_F(DesktopWordingTest, EveryWindowMenuAndAlertSpeaksThisDesktopAndNamesItsFileManager) {
    // Set before a window opens, so that no text is collected under another file manager's name.
    delegate().services().fileManagerOwner->setKind(FileManagerKind::gnomeFiles);
    // The files give each tool something to show: a.txt and b.txt hold the same bytes for the
    // duplicate scan, other/a.txt shares a name but not its content for the comparison, and the
    // picture and archive serve their own tools.
    writeFile(path("work/a.txt"), "alpha");
    writeFile(path("work/b.txt"), "alpha");
    writeFile(path("work/picture.png"), testing::claimedPng(4, 4));
    writeFile(path("other/a.txt"), "beta");
    testing::StoredZipWriter().add("inside.txt", "zipped").write(path("work/archive.zip"));
    ShownTexts shown;

    // Setup Health with its welcome card and every row's guidance.
    Preferences::setDidDismissSetupTips(false);
    delegate().setupHealth().showSetupHealth();
    // The snapshot may arrive after the window does, and the rows' texts depend on it, so the test
    // waits for it and stops if it never comes.
    auto& setupHealth = delegate().setupHealth().setupHealthWindowController();
    ASSERT_TRUE(
        mainQueue_.pumpUntil([&] { return setupHealth.shownSnapshot().has_value(); }, testing::eventCeiling));
    // The Shelf, empty and then with items, its hints, its menus and a row's menu.
    delegate().shelf().installShelfCallbacks();
    delegate().shelf().showShelf();
    settle();
    // Collected while the Shelf is still empty. The set keeps these texts after the next command
    // fills the Shelf.
    shown.addWindows();
    send(VTCommand::Verb::addToShelf, {path("work/a.txt"), path("other")}, std::nullopt);
    delegate().shelf().shelfWindowController().model().setFinderFolderBlocked(true);
    settle();
    // A menu that was never popped up is not a visible window, so addWindows could pass it by;
    // both menus are read directly.
    shown.addMenu(*shelfView().overflowMenu());
    std::unique_ptr<QMenu> rowMenu(shelfView().rows().contextMenu(1, &shelfView()));
    ASSERT_NE(rowMenu, nullptr);
    shown.addMenu(*rowMenu);
    // Settings, Activity History, Destinations and every tool window.
    send(VTCommand::Verb::showPreferences, {}, std::nullopt);
    send(VTCommand::Verb::showActivityHistory, {}, std::nullopt);
    delegate().destinations().showDestinations();
    // Commands on chosen items carry paths and no folder; smartSelect, duplicateScan and
    // tidyFolder carry a folder and an empty list.
    send(VTCommand::Verb::batchRename, {path("work/a.txt"), path("work/b.txt")}, std::nullopt);
    send(VTCommand::Verb::singleFileRename, {path("work/a.txt")}, std::nullopt);
    send(VTCommand::Verb::smartSelect, {}, path("work"));
    send(VTCommand::Verb::compareSync, {path("work"), path("other")}, std::nullopt);
    send(VTCommand::Verb::duplicateScan, {}, path("work"));
    send(VTCommand::Verb::tidyFolder, {}, path("work"));
    send(VTCommand::Verb::editTags, {path("work/a.txt")}, std::nullopt);
    send(VTCommand::Verb::imageTools, {path("work/picture.png")}, std::nullopt);
    send(VTCommand::Verb::archiveExtract, {path("work/archive.zip")}, std::nullopt);
    settle();
    // The second collection finds the tool windows open together. Texts already gathered from
    // Setup Health or the Shelf change nothing.
    shown.addWindows();
    // Alerts are recorded by alerts_, so their two texts are added by hand.
    for (const Alert& alert : alerts_.shown()) {
        shown.add(QString::fromStdString(alert.messageText));
        shown.add(QString::fromStdString(alert.informativeText));
    }

    // The scan saw the windows, not an empty screen.
    ASSERT_GT(shown.texts().size(), 200u);
    // EXPECT lets the loop go on after a failure, so one run names all the offending texts.
    for (const std::string& text : shown.texts())
        EXPECT_EQ(testing::otherDesktopWord(text), std::nullopt) << text;
    // Where a text names the file manager, it is the one that owns the service.
    for (const std::string expected :
         {"A few everyday things Veltrip adds to GNOME Files:", "Set Up GNOME Files",
          "Beside GNOME Files (Right)", "Above GNOME Files (Top)", "Show in GNOME Files",
          "Open in GNOME Files", "Can\u2019t read the folder open in GNOME Files.", "Select in GNOME Files",
          "Add GNOME Files Folder", "Show where the selected transfer's items landed, in GNOME Files.",
          "Drag a row out to copy it into a GNOME Files window, or hold Ctrl and drag across rows to select "
          "several."})
        EXPECT_TRUE(shown.contains(expected)) << expected;
}

} // namespace
} // namespace veltrip
