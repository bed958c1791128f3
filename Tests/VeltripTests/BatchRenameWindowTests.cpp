/*
 * Drives the batch rename window through its controller, with real files on disk: a test writes
 * files, shows the window on them, picks a mode, fills its fields and then reads the preview
 * table, the status line and the buttons. Renames go through a handler that records the operations
 * before running them, so tests can check both what was asked for and what happened on disk.
 * Reveal requests are recorded, and dialogs are answered by a scripted presenter whose answers
 * must be queued before the action that opens them.
 */
#include "AccessibleControl.h"
#include "EventPump.h"
#include "GuiTest.h"
#include "ScriptedAlertPresenter.h"

#include "Veltrip/Rename/BatchRenameWindowController.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"

#include "VeltripCore/Rename/BatchRenameExecutor.h"
#include "VeltripCore/StoredLists/RenamePresets.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using Mode = BatchRenameWindowController::Mode;

// Holds the window and the records its callbacks write to. The callbacks capture the fixture and
// read its members when they run, so a test can change handlerGone or queue alert answers after
// the window exists.
class BatchRenameWindowTest : public testing::GuiTest {
protected:
    // Creates the controller on first use and returns the same one afterwards, so state carries
    // over between several show() calls in one test.
    BatchRenameWindowController& window() {
        if (!window_)
            window_ = std::make_unique<BatchRenameWindowController>(
                [this](const std::vector<BatchRename::RenameOp>& ops) {
                    // Recorded before the handlerGone check, so a run that yields no reports is
                    // counted too.
                    runs.push_back(ops);
                    if (handlerGone)
                        return std::vector<BatchRenameExecutionReport>{};
                    return BatchRenameExecutor::run(ops, BatchRenameExecutor::Disk::real());
                },
                [this](const std::vector<std::string>& paths) { reveals.push_back(paths); }, alerts);
        return *window_;
    }
    // Writes each file with its own name as content, so a test can later tell from the content
    // which file sits at a path. The paths come back in the order given, which is the row order
    // the tests rely on.
    std::vector<std::string> files(std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names) {
            writeFile(path(name), name);
            paths.push_back(path(name));
        }
        return paths;
    }
    // Reads window_ directly, so window() must have been called earlier in the test; otherwise the
    // pointer is null.
    QString cellText(int row, const char* column) const {
        return window_->tableModel()->cellAt(row, column).text;
    }
    void TearDown() override {
        // The window goes before the base class tears down, so the controller doesn't outlive what
        // GuiTest set up for it.
        window_.reset();
        GuiTest::TearDown();
    }

    testing::ScriptedAlertPresenter alerts;
    std::vector<std::vector<BatchRename::RenameOp>> runs;
    std::vector<std::vector<std::string>> reveals;
    // When true, the rename handler touches no file and returns an empty list of reports.
    bool handlerGone = false;
    // Declared last so that it is also destroyed before the members its callbacks refer to.
    std::unique_ptr<BatchRenameWindowController> window_;
};

// Typing plans from what the window read on show: the disk is read again on Refresh, and the rows
// the user selected stay selected while the names change under them.
TEST_F(BatchRenameWindowTest, TypingPlansFromTheItemsAsReadAndKeepsTheSelection) {
    window().show(files({"a.txt", "b.txt", "c.txt"}), std::nullopt);
    window().setMode(Mode::find);
    window().tableView()->selectRow(1);
    window().findField()->setText("b");
    window().replacementField()->setText("x");
    EXPECT_EQ(cellText(1, "newName"), QString("x.txt"));
    EXPECT_EQ(cellText(1, "status"), QString("Ready"));
    ASSERT_TRUE(window().tableView()->selectionModel()->isRowSelected(1));

    writeFile(path("x.txt"), "made meanwhile");
    // Setting a line edit to the text it already holds emits no change signal, so the field is
    // emptied and filled again to force a new plan. That plan still says Ready although x.txt now
    // exists, because the disk isn't read again until refresh().
    window().replacementField()->setText("");
    window().replacementField()->setText("x");
    EXPECT_EQ(cellText(1, "status"), QString("Ready"));
    window().refresh();
    EXPECT_EQ(cellText(1, "status"), QString("Target exists"));
    EXPECT_FALSE(window().executeButton()->isEnabled());
}

TEST_F(BatchRenameWindowTest, AScreenReaderPicksTheModeAndFillsItsFields) {
    namespace Accessible = testing::AccessibleControl;
    window().show(files({"a.txt", "b.txt"}), std::nullopt);
    // Works through the accessibility interface instead of the widget's own methods, so it also
    // proves that a toggle and a text set from there reach the plan as a user's input would.
    ASSERT_TRUE(Accessible::act(window().modeButton(Mode::prefix), "Toggle"));
    EXPECT_EQ(window().mode(), Mode::prefix);
    EXPECT_TRUE(window().isGridRowVisible("Prefix"));
    EXPECT_FALSE(window().isGridRowVisible("Name"));
    ASSERT_TRUE(Accessible::setText(window().prefixField(), "old-"));
    EXPECT_EQ(cellText(1, "newName"), QString("old-b.txt"));
    EXPECT_EQ(window().statusText(),
              QString("2 item(s) ready. Undo will rename them back while those paths remain available."));
    EXPECT_TRUE(window().executeButton()->isEnabled());
}

TEST_F(BatchRenameWindowTest, NoSelectionAndNumberErrorsKeepRenameDisabled) {
    // An empty selection still opens the window, with a status that explains why there are no
    // rows. The wording uses a general term until a file manager's name has been set.
    window().show({}, std::nullopt);
    EXPECT_EQ(window().statusText(), QString("No selection came from the file manager."));
    window().setFileManagerName({"Thunar"});
    window().show({}, std::nullopt);
    EXPECT_EQ(window().statusText(), QString("No selection came from Thunar."));
    EXPECT_FALSE(window().executeButton()->isEnabled());
    EXPECT_TRUE(window().window()->isVisible());

    window().show(files({"report.jpg", "b.jpg"}), std::nullopt);
    window().setMode(Mode::number);
    EXPECT_TRUE(window().isGridRowVisible("Separator"));
    window().numberStartField()->setText("x");
    EXPECT_EQ(window().statusText(), QString("Start must be a whole number."));
    EXPECT_FALSE(window().executeButton()->isEnabled());
    // The preview still shows a number, 01, while the start field holds no number; it is the
    // disabled button and the status line that report the error.
    EXPECT_EQ(cellText(0, "newName"), QString("01 - report.jpg"));
    // Spaces around a number are accepted: the error then moves on to the emptied padding field.
    // With start 3 and padding 3, row 1 gets 3 + 1 = 4, written as 004.
    window().numberStartField()->setText(" 3 ");
    window().numberPaddingField()->setText("");
    EXPECT_EQ(window().statusText(), QString("Padding must be a whole number."));
    window().numberPaddingField()->setText("3");
    EXPECT_EQ(cellText(1, "newName"), QString("004 - b.jpg"));
    EXPECT_TRUE(window().executeButton()->isEnabled());

    // With the whole name replaced there is nothing left to separate, so the separator row goes
    // away and only the number and the extension remain: 003.jpg.
    window().replaceNameCheckbox()->setChecked(true);
    EXPECT_FALSE(window().isGridRowVisible("Separator"));
    EXPECT_EQ(cellText(0, "newName"), QString("003.jpg"));
    window().setMode(Mode::clean);
    // isHidden() asks whether the widget itself was hidden, regardless of whether its parents are
    // on screen.
    EXPECT_TRUE(window().replaceNameCheckbox()->isHidden());
    EXPECT_FALSE(window().modeHelpLabel()->isHidden());
}

// The window asks the volume: on this machine's ext4 "Case.txt" and "case.txt" are two names, and
// a name longer than 255 bytes is blocked with its reason before anything runs.
TEST_F(BatchRenameWindowTest, TheVolumeDecidesLetterCaseAndHowLongANameMayBe) {
    window().show(files({"Case.txt", "case.txt"}), std::nullopt);
    window().setMode(Mode::prefix);
    // The two new names still differ only in letter case. Both rows can be Ready only if the
    // window treats them as separate targets, and the click below then has to produce both files.
    window().prefixField()->setText("PRE-");
    EXPECT_EQ(cellText(0, "status"), QString("Ready"));
    EXPECT_EQ(cellText(1, "status"), QString("Ready"));
    ASSERT_TRUE(window().executeButton()->isEnabled());
    window().executeButton()->click();
    EXPECT_TRUE(exists(path("PRE-Case.txt")));
    EXPECT_TRUE(exists(path("PRE-case.txt")));

    window().show(files({"short.txt", "other.txt"}), std::nullopt);
    window().setMode(Mode::prefix);
    // "short.txt" has 9 characters, so a prefix of 300 - 9 = 291 makes a name of exactly 300
    // bytes. "other.txt" is just as long, which is why the status counts two rows.
    window().prefixField()->setText(QString(300 - 9, QLatin1Char('x')));
    EXPECT_EQ(window().plan().rows[0].newName.size(), 300u);
    EXPECT_EQ(cellText(0, "status"), QString("Name too long"));
    EXPECT_EQ(window().tableModel()->cellAt(0, "status").tone, ToolTone::red);
    EXPECT_EQ(
        window().statusText(),
        QString("2 row(s) need attention before renaming. That name is longer than the 255 bytes a name "
                "can have here."));
    EXPECT_FALSE(window().executeButton()->isEnabled());
    // Called directly, past the disabled button, to show that the controller itself refuses a
    // blocked plan. The single recorded run is the one from the first half of the test.
    window().executeRename();
    EXPECT_EQ(runs.size(), 1u) << "nothing runs while a name is too long";
    EXPECT_TRUE(exists(path("short.txt")));
}

TEST_F(BatchRenameWindowTest, FiveRenamesWithTwoFailuresThenUndoAndTheRevealOnClose) {
    const auto paths = files({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    window().show(paths, std::nullopt);
    window().setMode(Mode::prefix);
    window().prefixField()->setText("x-");
    EXPECT_EQ(window().statusText(),
              QString("5 item(s) ready. Undo will rename them back while those paths remain available."));
    ::unlink(path("b.txt").c_str());
    // The disk changes after the plan was shown as ready: b.txt is gone and the target of d.txt is
    // taken. Two of the five renames therefore fail while the rest go through.
    writeFile(path("x-d.txt"), "in the way");

    window().executeRename();
    EXPECT_EQ(window().statusText(), QString("Renamed 3 of 5 item(s)."));
    EXPECT_TRUE(exists(path("x-a.txt")) && exists(path("x-c.txt")) && exists(path("x-e.txt")));
    // The content is still the file's own name, so the failed rename left d.txt as it was.
    EXPECT_EQ(readFile(path("d.txt")), "d.txt");
    // The failed rows show their old names again.
    EXPECT_EQ(cellText(1, "oldName"), QString("b.txt"));
    EXPECT_EQ(cellText(3, "oldName"), QString("d.txt"));
    EXPECT_EQ(cellText(3, "status"), QString("Target exists"));
    EXPECT_TRUE(window().undoButton()->isEnabled());

    window().undoLastRename();
    ASSERT_EQ(runs.size(), 2u);
    // Undo holds only the three renames that succeeded, last one first. Going backwards matters
    // when names chain: after b became c and a became b, b has to be freed before c can return to
    // it.
    EXPECT_EQ(runs[1], (std::vector<BatchRename::RenameOp>{{path("x-e.txt"), path("e.txt")},
                                                           {path("x-c.txt"), path("c.txt")},
                                                           {path("x-a.txt"), path("a.txt")}}));
    EXPECT_EQ(window().statusText(), QString("Undo renamed 3 of 3 item(s)."));
    EXPECT_TRUE(exists(path("a.txt")) && exists(path("c.txt")) && exists(path("e.txt")));
    EXPECT_FALSE(window().undoButton()->isEnabled());
    // There is one level of undo, and it is spent: a second call must not reach the handler.
    window().undoLastRename();
    EXPECT_EQ(runs.size(), 2u);

    window().cancel();
    // The reveal is delivered through the event loop and not from within cancel(), so it shows up
    // only after events are processed.
    EXPECT_TRUE(reveals.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(reveals.size(), 1u);
    // The reveal names the original paths, since the undo brought the renamed files back. b.txt is
    // among them although the test deleted it.
    EXPECT_EQ(reveals[0], paths);

    // Closing again without having renamed anything must add no second reveal.
    window().show(paths, std::nullopt);
    window().cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(reveals.size(), 1u);
}

// A selection large enough to plan typing off the main thread: a keystroke returns before its plan,
// text typed while a plan is under way makes it stale so that only the latest text's plan reaches the
// preview, and Rename pressed before that plan arrives renames by the text as it stands.
TEST_F(BatchRenameWindowTest, ALargeSelectionPlansTypingAsideAndShowsOnlyTheLatestText) {
    std::vector<std::string> paths;
    // Takes the controller's own threshold as the file count, so the test stays at the smallest
    // selection that is planned aside. The check for z-f1999.txt further down needs at least 2000
    // files.
    for (std::size_t index = 0; index < BatchRenameWindowController::typingPlannedAsideFrom; ++index) {
        paths.push_back(path(fmt::format("f{:04}.txt", index)));
        writeFile(paths.back(), "");
    }
    window().show(paths, std::nullopt);
    window().setMode(Mode::prefix);
    // Connected after the mode is set, so that only refreshes caused by typing are counted.
    int refreshes = 0;
    QObject::connect(window().tableModel(), &QAbstractItemModel::dataChanged, [&refreshes] { ++refreshes; });

    window().prefixField()->setText("a");
    // The plan is still pending right after setText() returns, which shows that the keystroke
    // didn't wait for it.
    EXPECT_TRUE(window().typingPlanPending());
    window().prefixField()->setText("ab");
    window().prefixField()->setText("abc");
    ASSERT_TRUE(testing::pumpUntil([&] { return !window().typingPlanPending(); }));
    // Three texts were typed but the table changed once: the plans for "a" and "ab" never reached
    // it.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(cellText(0, "newName"), QString("abcf0000.txt"));
    EXPECT_EQ(window().plan().operations.size(), paths.size());
    EXPECT_EQ(window().statusText().toStdString(),
              fmt::format("{} item(s) ready. Undo will rename them back while those paths remain available.",
                          paths.size()));

    window().prefixField()->setText("z-");
    // Rename comes while the plan for "z-" is pending. It must neither wait for the event loop nor
    // fall back on the finished "abc" plan, so the first operation goes from f0000.txt to
    // z-f0000.txt.
    window().executeRename();
    EXPECT_FALSE(window().typingPlanPending());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].front(), (BatchRename::RenameOp{paths.front(), path("z-f0000.txt")}));
    EXPECT_TRUE(exists(path("z-f1999.txt")));
    // A plan that was under way never shows over the one the rename left.
    QCoreApplication::processEvents();
    EXPECT_EQ(cellText(0, "oldName"), QString("z-f0000.txt"));
}

TEST_F(BatchRenameWindowTest, AHandlerWithoutReportsChangesNothing) {
    window().show(files({"a.txt"}), std::nullopt);
    window().setMode(Mode::prefix);
    window().prefixField()->setText("x-");
    // Set once the plan is ready, so the handler is asked to rename but reports nothing back. The
    // window must take that as no rename at all and offer no undo.
    handlerGone = true;
    window().executeRename();
    EXPECT_EQ(window().statusText(), QString("Rename didn't run. Nothing was changed."));
    EXPECT_TRUE(exists(path("a.txt")));
    EXPECT_FALSE(window().undoButton()->isEnabled());
}

TEST_F(BatchRenameWindowTest, EachNamesAreTypedInTheTableAndOnlyTheStatusColumnReloads) {
    window().show(files({"a.txt", "b.txt", "c.txt"}), std::nullopt);
    window().setMode(Mode::each);
    EXPECT_EQ(window().statusText(),
              QString("Type a new name for any file in the New Name column, then Rename. "
                      "Blank rows keep their current name."));
    ToolTableModel* model = window().tableModel();
    EXPECT_TRUE(model->flags(model->index(0, model->columnIndex("newName"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, model->columnIndex("oldName"))) & Qt::ItemIsEditable);

    // A model reset makes an item view close its open editors, which would interrupt someone
    // typing down the column. The test therefore demands no resets, and change signals for the
    // status column alone.
    int resets = 0;
    std::vector<int> changedColumns;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from) { changedColumns.push_back(from.column()); });
    // The spaces around the name are trimmed, and a name of nothing but spaces counts as blank and
    // keeps the old one. Of three rows only the first is then ready, and the two edits give two
    // status changes.
    model->setData(model->index(0, model->columnIndex("newName")), "  first.txt ", Qt::EditRole);
    model->setData(model->index(2, model->columnIndex("newName")), "   ", Qt::EditRole);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(changedColumns, (std::vector<int>{model->columnIndex("status"), model->columnIndex("status")}));
    EXPECT_EQ(cellText(0, "newName"), QString("first.txt"));
    EXPECT_EQ(cellText(2, "status"), QString("Unchanged"));
    EXPECT_EQ(window().statusText(),
              QString("1 item(s) ready. Undo will rename them back while those paths remain available."));

    // Names typed by hand survive a detour through another mode.
    window().setMode(Mode::prefix);
    window().setMode(Mode::each);
    EXPECT_EQ(cellText(0, "newName"), QString("first.txt"));
    window().executeRename();
    EXPECT_TRUE(exists(path("first.txt")));
    // The file is now called what was typed, so the typed name stays in its cell and the row no
    // longer has anything to do.
    EXPECT_EQ(cellText(0, "newName"), QString("first.txt"));
    EXPECT_EQ(cellText(0, "status"), QString("Unchanged"));
}

// In "Each" every row shows a bordered field where its new name goes, before any click.
TEST_F(BatchRenameWindowTest, EachDrawsABorderedFieldInEveryRowsNewNameCell) {
    window().show(files({"a.txt", "b.txt", "c.txt"}), std::nullopt);
    QTableView* table = window().tableView();
    const int column = window().tableModel()->columnIndex("newName");
    // Rows whose field border (two pixels in from the cell's left edge) stands out from the row.
    const auto rowsWithAField = [&] {
        // Pending layout and style changes have to be applied before the table is drawn into the
        // image.
        QApplication::processEvents();
        const QImage drawn = table->viewport()->grab().toImage();
        int rows = 0;
        for (int row = 0; row < 3; ++row) {
            const QRect cell = table->visualRect(window().tableModel()->index(row, column));
            int differing = 0;
            // Compares the column of pixels two in from the left edge with the one at the edge,
            // leaving out four pixels at the top and bottom, where a border would turn its
            // corners.
            for (int y = cell.top() + 4; y <= cell.bottom() - 4; ++y)
                differing += drawn.pixel(cell.left() + 2, y) != drawn.pixel(cell.left(), y) ? 1 : 0;
            // The loop compares height - 8 pixels and height - 10 must differ, so two may match by
            // chance. In a cell 30 pixels high, 22 are compared and 20 have to stand out.
            rows += differing >= cell.height() - 10 ? 1 : 0;
        }
        return rows;
    };
    // Also guards the measurement itself: if plain cells already counted as fields, the 3 below
    // would prove nothing.
    EXPECT_EQ(rowsWithAField(), 0) << "in Name the cells are plain";
    window().setMode(Mode::each);
    EXPECT_EQ(rowsWithAField(), 3);
}

// One click into a row's field takes typing; Return commits the name.
TEST_F(BatchRenameWindowTest, EachTakesTypingAfterASingleClickIntoTheField) {
    window().show(files({"a.txt", "b.txt", "c.txt"}), std::nullopt);
    window().setMode(Mode::each);
    QTableView* table = window().tableView();
    const QRect cell =
        table->visualRect(window().tableModel()->index(1, window().tableModel()->columnIndex("newName")));
    // The events go to the viewport, which is where an item view receives its mouse input. The
    // buttons argument is the state after the event, so it holds the left button on press and none
    // on release.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(cell.center()),
                          QPointF(table->viewport()->mapToGlobal(cell.center())), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &click);
    }
    QApplication::processEvents();
    // An open editor is a child of the viewport, so finding a line edit there means the click
    // started editing.
    auto* field = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr) << "a single click opened no field";
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFrame());
    field->setText("second.txt");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    // Qt's item delegates queue the commit on Return so the editor can handle the key first; the
    // model has the new name only after events run.
    QApplication::processEvents();
    EXPECT_EQ(cellText(1, "newName"), QString("second.txt"));
    EXPECT_EQ(cellText(1, "status"), QString("Ready"));
}

TEST_F(BatchRenameWindowTest, PresetsAreSavedUpdatedAppliedAndDeleted) {
    const auto paths = files({"Screenshot a.png"});
    window().show(paths, std::nullopt);
    window().setMode(Mode::each);
    // Names typed per file belong to that selection, so saving is refused before any dialog opens,
    // which the empty alert list confirms.
    window().saveCurrentAsPreset();
    EXPECT_EQ(window().statusText(),
              QString("Per-file names can't be saved as a preset - switch to a transform mode to save one."));
    EXPECT_TRUE(alerts.shown().empty());

    window().setMode(Mode::find);
    window().findField()->setText("a");
    window().replacementField()->setText("b");
    // Answers the next alert with button 0 and this text. The surrounding spaces are dropped from
    // the saved name.
    alerts.willAnswer(0, " My Preset ");
    window().saveCurrentAsPreset();
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].messageText, "Save Rename Preset");
    EXPECT_EQ(alerts.shown()[0].informativeText, "This preset will replace \"a\" with \"b\".");
    EXPECT_EQ(alerts.shown()[0].textField, "Replace \"a\" with \"b\"");
    EXPECT_EQ(window().statusText(), QString("Saved preset \"My Preset\"."));

    window().replacementField()->setText("c");
    // The name matches the existing preset despite its different letter case, so that preset is
    // updated and keeps its original spelling.
    alerts.willAnswer(0, "my preset");
    window().saveCurrentAsPreset();
    EXPECT_EQ(window().statusText(), QString("Updated preset \"My Preset\"."));
    alerts.willAnswer(0, "  ");
    window().saveCurrentAsPreset();
    EXPECT_EQ(window().statusText(), QString("Enter a name to save a preset."));
    // Button 1 leaves without saving. After four dialogs the store still holds one preset: one
    // save, one update, one blank name and one cancel.
    alerts.willAnswer(1);
    window().saveCurrentAsPreset();
    ASSERT_EQ(RenamePresets::load().size(), 1u);
    const std::string id = RenamePresets::load()[0].id;

    window().show(paths, id);
    EXPECT_EQ(window().mode(), Mode::find);
    // "c" and not "b": showing the window with the preset's id applies the updated version.
    EXPECT_EQ(window().replacementField()->text(), QString("c"));
    EXPECT_EQ(window().statusText(), QString("Applied preset \"My Preset\"."));

    window().rebuildPresetsMenu();
    QStringList titles;
    for (QAction* action : window().presetsMenu()->actions())
        titles << action->text();
    EXPECT_TRUE(titles.contains("Clean Up Screenshot Names"));
    EXPECT_TRUE(titles.contains("My Preset - Replace \"a\" with \"c\""));
    EXPECT_TRUE(titles.contains("Delete Preset"));

    // The built-in preset can be applied by its id although RenamePresets::load() returns only the
    // saved one. Its find text ends in a space, so "Screenshot a.png" becomes "a.png" without a
    // leading space.
    window().applyPreset(RenamePresets::screenshotCleanupID);
    EXPECT_EQ(window().findField()->text(), QString("Screenshot "));
    EXPECT_EQ(cellText(0, "newName"), QString("a.png"));

    window().deletePreset(id);
    EXPECT_EQ(window().statusText(), QString("Deleted preset \"My Preset\"."));
    EXPECT_TRUE(RenamePresets::load().empty());
    // The id now points to nothing. The window still opens, drops from find back to name mode and
    // says why.
    window().show(paths, id);
    EXPECT_EQ(window().mode(), Mode::name);
    EXPECT_EQ(window().statusText(), QString("That preset is no longer available."));
}

TEST_F(BatchRenameWindowTest, TheDateModeUsesAFoldersModificationDay) {
    ASSERT_EQ(::mkdir(path("Trip").c_str(), 0755), 0);
    writeFile(path("notes.txt"), "text");
    // The times are set after both entries exist, because creating or writing them would stamp
    // them with the current time.
    for (const char* name : {"Trip", "notes.txt"}) {
        struct tm day {};
        // struct tm counts years from 1900 and months from 0, so 4 is May and the date is
        // 2021-05-06. Noon keeps a shift of an hour for daylight saving time from moving it to
        // another day.
        day.tm_year = 2021 - 1900;
        day.tm_mon = 4;
        day.tm_mday = 6;
        day.tm_hour = 12;
        // The first entry is the access time and the second the modification time; both get the
        // same moment.
        const timespec times[2] = {{mktime(&day), 0}, {mktime(&day), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    }
    window().show({path("Trip"), path("notes.txt")}, std::nullopt);
    window().setMode(Mode::date);
    EXPECT_EQ(cellText(0, "newName"), QString("2021-05-06 - Trip"));
    EXPECT_EQ(cellText(1, "newName"), QString("2021-05-06 - notes.txt"));
}

} // namespace
} // namespace veltrip
