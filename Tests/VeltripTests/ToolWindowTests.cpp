/*
 * Runs ToolWindow and ToolTableModel as live Qt objects and checks sizes, keys, closing, placement
 * and list updates. The fixture hands WindowSpaceRepair a fake window server and a manual clock
 * before a window exists, so changes of desktop membership can be read back from the fake. A frame
 * is built from an options value, is given its buttons, status line or table, and goes on screen
 * with present(). The table keeps no rows of its own: the model asks the test's callbacks for
 * counts and cells and passes edits back through them.
 */
#include "Fakes/FakeWindowServer.h"
#include "GuiTest.h"

#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/ToolWindow/ToolWindow.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripPlatform/ManualScheduler.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

// sendEvent delivers synchronously and does not take ownership, so the event can live on the stack
// and its effects can be checked as soon as this returns. The target gets the key directly,
// without needing keyboard focus.
void press(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

class ToolWindowTest : public testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Both members are built with the fixture, so each test starts with a fake server that has
        // recorded nothing and a clock of its own. They must be installed before a test presents a
        // window, or the join change would not reach server_.
        WindowSpaceRepair::useServices(server_, clock_);
    }

    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
};

TEST_F(ToolWindowTest, TakesTheFrameValuesAndOnlyAWindowWithAMinimumResizes) {
    ToolWindow resizable({.title = "Batch Rename", .content = {820, 560}, .minimum = QSize(720, 440)});
    EXPECT_EQ(resizable.window()->windowTitle(), QString("Batch Rename"));
    EXPECT_EQ(resizable.window()->size(), QSize(820, 560));
    EXPECT_EQ(resizable.window()->minimumSize(), QSize(720, 440));
    // A maximum above the content width shows that 820 is only the starting size. A frame without
    // a minimum, like the one below, has minimum and maximum both pinned to its content size.
    EXPECT_GT(resizable.window()->maximumWidth(), 820);

    ToolWindow fixed({.title = "Rename", .content = {460, 168}, .margins = {18, 16, 18, 16}});
    EXPECT_EQ(fixed.window()->minimumSize(), QSize(460, 168));
    EXPECT_EQ(fixed.window()->maximumSize(), QSize(460, 168));
    EXPECT_EQ(fixed.stack()->contentsMargins(), QMargins(18, 16, 18, 16));
}

TEST_F(ToolWindowTest, ReturnPressesOnlyAnEnabledReturnButtonAndEscapeItsButtonOrTheClose) {
    ToolWindow frame({.title = "Rename", .content = {460, 168}});
    auto* rename = frame.makeButton("Rename");
    auto* cancel = frame.makeButton("Cancel");
    frame.addButtonRow({ToolWindow::flexibleSpace, cancel, rename});
    frame.setReturnButton(rename);
    int renames = 0;
    int cancels = 0;
    int closes = 0;
    QObject::connect(rename, &QPushButton::clicked, [&] { ++renames; });
    // The Cancel handler closes the frame itself, as a dialog would. The separate counters
    // therefore tell an Escape that clicks the button from one that closes the window directly.
    QObject::connect(cancel, &QPushButton::clicked, [&] {
        ++cancels;
        frame.close();
    });
    frame.onClose([&] { ++closes; });
    frame.present();

    press(frame.window(), Qt::Key_Return);
    // The Enter key that follows must find the disabled button and do nothing, so the count stays
    // at the 1 left by the Return before it.
    rename->setEnabled(false);
    press(frame.window(), Qt::Key_Enter);
    EXPECT_EQ(renames, 1);

    // A text field hands Return on to the window.
    auto* field = new QLineEdit(frame.window());
    frame.stack()->addWidget(field);
    rename->setEnabled(true);
    press(field, Qt::Key_Return);
    EXPECT_EQ(renames, 2);

    // No escape button is set yet, so Escape closes the window without touching Cancel: cancels
    // stays 0 and closes becomes 1.
    press(frame.window(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(frame.window()->isVisible());
    EXPECT_EQ(closes, 1);

    // With the button set, Escape clicks Cancel, whose handler closes the frame. The close
    // callback registered once at the start fires again after the second present(), and just once
    // for this close, so closes goes from 1 to 2.
    frame.setEscapeButton(cancel);
    frame.present();
    press(frame.window(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(frame.window()->isVisible());
    EXPECT_EQ(closes, 2);
}

TEST_F(ToolWindowTest, PresentShowsOnEveryDesktopAndAClosedWindowComesBackWhereItWas) {
    ToolWindow frame({.title = "Tidy Folder", .content = {520, 460}, .minimum = QSize(460, 360)});
    auto* status = frame.addStatusLine();
    frame.setStatus("2 row(s) need attention before renaming.", ToolTone::red);
    EXPECT_EQ(status->text(), QString("2 row(s) need attention before renaming."));
    EXPECT_EQ(frame.statusTone(), ToolTone::red);

    frame.present();
    ASSERT_TRUE(frame.window()->isVisible());
    // The fake server knows windows by number, so the native id is narrowed to the type stored in
    // joinChanges.
    const auto number = std::uint32_t(frame.window()->winId());
    // This has to be an ASSERT: calling back() on an empty vector is undefined.
    ASSERT_FALSE(server_->joinChanges.empty());
    EXPECT_EQ(server_->joinChanges.back(), std::make_pair(number, true));

    frame.window()->move(frame.window()->pos() + QPoint(30, 20));
    // The position is read back after the move instead of computed, so the comparison below is
    // with where the window really stood when it closed. A second present() that placed the window
    // afresh would fail it.
    const QPoint moved = frame.window()->pos();
    frame.close();
    frame.present();
    EXPECT_TRUE(frame.window()->isVisible());
    EXPECT_EQ(frame.window()->pos(), moved);
}

TEST_F(ToolWindowTest, AFittedWindowGivesUpListHeightDownToTheFloorToStayOnScreen) {
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // With no rows there are no cells to ask for, so rowCount is the only callback set. The model
    // is declared before both windows and so outlives the tables that show it.
    ToolTableModel model({{.identifier = "name", .title = "Name", .width = 200}},
                         {.rowCount = [] { return 0; }});

    // The sizes cannot fit on purpose. On a screen with 800 usable pixels the content asks for 900
    // and the list alone for 800, so the window can only fit if the list minimum drops.
    ToolWindow fitted({.title = "Batch Rename",
                       .content = {600, visible.height() + 100},
                       .minimum = QSize(400, 200),
                       .listMinimum = visible.height(),
                       .fitted = true});
    QTableView* list = fitted.addTable(&model);
    fitted.present();
    EXPECT_LT(list->minimumHeight(), visible.height());
    EXPECT_GE(list->minimumHeight(), ToolWindow::fitFloor);
    // frameGeometry includes the window decoration, so the title bar has to fit as well as the
    // content.
    EXPECT_LE(fitted.window()->frameGeometry().height(), visible.height());
    EXPECT_GE(fitted.window()->frameGeometry().top(), visible.top());

    // The same sizes without fitted: the list keeps its full minimum even though the window is too
    // tall for the screen.
    ToolWindow plain({.title = "Find Duplicates",
                      .content = {600, visible.height() + 100},
                      .minimum = QSize(400, 200),
                      .listMinimum = visible.height()});
    QTableView* plainList = plain.addTable(&model);
    plain.present();
    EXPECT_EQ(plainList->minimumHeight(), visible.height());
}

TEST_F(ToolWindowTest, TheListReadsItsRowsFromTheControllerAndReloadsOneColumnAlone) {
    std::vector<std::pair<QString, QString>> rows = {{"a.jpg", "Ready"}, {"b:c.jpg", "Illegal name"}};
    std::vector<std::pair<int, QString>> edits;
    // The callbacks capture rows and edits by reference, so later changes to rows are seen by the
    // model without handing it new data.
    ToolTableModel model({{.identifier = "newName", .title = "New Name", .width = 230},
                          {.identifier = "status", .title = "Status", .width = 130},
                          {.identifier = "path", .title = "Folder", .width = 230, .elide = Qt::ElideMiddle}},
                         {.rowCount = [&] { return int(rows.size()); },
                          .cell = [&](int row, const std::string& column) -> ToolTableModel::Cell {
                              if (column == "newName")
                                  return {.text = rows[row].first};
                              if (column == "status")
                                  return {.text = rows[row].second,
                                          .tone = row == 1 ? ToolTone::red : ToolTone::label};
                              // The path column falls through to an empty cell, which the model
                              // must report as an invalid tooltip and not as an empty string.
                              return {};
                          },
                          .isEditable = [](int, const std::string& column) { return column == "newName"; },
                          .edited =
                              [&](int row, const std::string&, const QString& text) {
                                  edits.push_back({row, text});
                              }});
    ToolWindow frame({.title = "Batch Rename",
                      .content = {820, 560},
                      .minimum = QSize(720, 440),
                      .listMinimum = 250,
                      .fitted = true});
    QTableView* list = frame.addTable(&model);
    EXPECT_EQ(list->model(), &model);
    EXPECT_EQ(list->columnWidth(1), 130);
    // The frame is fitted but has not been presented, so the list still has the minimum it was
    // given.
    EXPECT_EQ(list->minimumHeight(), 250);
    EXPECT_TRUE(list->horizontalHeader()->stretchLastSection());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("New Name"));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 1), Qt::ToolTipRole).toString(), QString("Illegal name"));
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::ToolTipRole).isValid());
    EXPECT_NE(model.data(model.index(1, 1), Qt::ForegroundRole),
              model.data(model.index(0, 1), Qt::ForegroundRole));

    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // An accepted edit goes to the edited callback as row 1 and the new text. The callback only
    // records it, so rows keeps its old name. The refused edit on the status column must leave no
    // record, which is why edits holds a single pair.
    EXPECT_TRUE(model.setData(model.index(1, 0), "b.jpg", Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(1, 1), "x", Qt::EditRole));
    EXPECT_EQ(edits, (std::vector<std::pair<int, QString>>{{1, "b.jpg"}}));

    std::vector<std::pair<QModelIndex, QModelIndex>> changed;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         changed.push_back({from, to});
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Reloading one column must announce one range, from row 0 to the last row in column 1, and no
    // reset. In Qt a reset makes views drop their selection and any open editor, which a status
    // refresh should not do.
    model.reloadColumn("status");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].first, model.index(0, 1));
    EXPECT_EQ(changed[0].second, model.index(1, 1));
    EXPECT_EQ(resets, 0);

    // The model cannot notice that the vector grew. reload() announces it with a reset, after
    // which the list counts 3 rows.
    rows.push_back({"d.jpg", "Ready"});
    model.reload();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(list->model()->rowCount(), 3);
}

} // namespace
} // namespace veltrip
