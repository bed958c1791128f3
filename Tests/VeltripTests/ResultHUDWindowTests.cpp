/*
 * Checks the small notice that follows a file job: its text, symbol and tint, how long it stays
 * and what its button or Ctrl+Z runs. The tests show a result or a plain notice, move a manual
 * scheduler forward and look at the window's state, so delays are checked to the millisecond
 * without real waiting. Results and notices share one window, and showing one replaces the text
 * and the action of the other. Title elision needs the Qt event loop to turn before it is read,
 * which the tests do explicitly.
 */
#include "Veltrip/FileJobs/ResultHUDWindowController.h"

#include "VeltripPlatform/ManualScheduler.h"

#include "QtTestApp.h"

#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using namespace std::chrono_literals;
using FileOpExecutor::FileOpReport;
using Outcome = FileOpReport::Outcome;

// Numbers the items from 0, so a count of 2 gives /s/0 to /d/0 and /s/1 to /d/1, all completed.
// None of these paths is touched on disk; they are only text for the notice to count.
std::vector<FileOpReport> completedReports(int count) {
    std::vector<FileOpReport> reports;
    for (int i = 0; i < count; ++i)
        reports.push_back(
            {"/s/" + std::to_string(i), "/d/" + std::to_string(i), Outcome::completed, std::nullopt});
    return reports;
}

// The order of the members matters: the Qt application must exist before the controller's widgets,
// and the scheduler before the controller that is built on it. Destruction runs the other way
// round, so the controller goes first.
class ResultHUDWindow : public ::testing::Test {
protected:
    testing::QtTestApp app;
    ManualScheduler scheduler;
    ResultHUDWindowController hud{scheduler};

    void hover(QEvent::Type type) {
        // sendEvent delivers before it returns and does not take the event over, so one on the
        // stack will do and the effect can be checked on the next line.
        QEvent event(type);
        QApplication::sendEvent(&hud.window(), &event);
    }
};

TEST_F(ResultHUDWindow, StaysLongEnoughToReadAndLongerWithUndo) {
    struct Case {
        int items;
        bool undo;
        std::optional<std::string> receipt;
        std::chrono::milliseconds stays;
    };
    // "Copy complete" and "N completed": 24 characters for N = 1; a long receipt reaches the ceiling.
    const std::string longReceipt(300, 'x');
    // An Undo doubles the short stay from 4 to 8 seconds, and it also raises the ceiling for long
    // texts from 10 to 15.
    const std::vector<Case> cases = {
        {1, false, std::nullopt, 4000ms},
        {1, true, std::nullopt, 8000ms},
        {1, false, longReceipt, 10000ms},
        {1, true, longReceipt, 15000ms},
    };
    for (const auto& c : cases) {
        // The lambda is wrapped by hand because a bare lambda and nullptr have no common type for
        // the conditional to take.
        hud.show("copy", completedReports(c.items), c.undo ? std::function<void()>([] {}) : nullptr,
                 c.receipt, false);
        EXPECT_TRUE(hud.isVisible());
        // Checking one millisecond before the end and again at the end pins the delay exactly: for
        // 4000 ms the notice is up at 3999 and gone at 4000. Each case thus ends hidden, and the
        // next one starts from there.
        scheduler.advance(c.stays - 1ms);
        EXPECT_TRUE(hud.isVisible()) << c.stays.count();
        scheduler.advance(1ms);
        EXPECT_FALSE(hud.isVisible()) << c.stays.count();
    }
}

TEST_F(ResultHUDWindow, ShowsTheSummaryAndTheReceipt) {
    hud.show("copy", completedReports(2), nullptr, "2 verified (2 by content)", false);
    EXPECT_EQ(hud.titleText(), "Copy complete");
    EXPECT_EQ(hud.detailText(), "2 completed - 2 verified (2 by content)");
    EXPECT_EQ(hud.symbolName(), "checkmark.circle.fill");
    EXPECT_EQ(hud.tint(), HUDTint::systemGreen);
    EXPECT_FALSE(hud.undoButtonVisible());

    // The title still says the copy is complete; the failed verification shows in the symbol and
    // the tint.
    hud.show("copy", completedReports(2), nullptr, "1 verified, 1 FAILED verification", true);
    EXPECT_EQ(hud.titleText(), "Copy complete");
    EXPECT_EQ(hud.symbolName(), "exclamationmark.triangle.fill");
    EXPECT_EQ(hud.tint(), HUDTint::systemYellow);
}

TEST_F(ResultHUDWindow, ATitleTooLongForOneLineEndsInAnEllipsis) {
    const std::string title = "Move completed with 1 failure, 2 skipped and 3 cancelled items in “Quarterly”";
    hud.showNotice("exclamationmark.triangle.fill", HUDTint::systemYellow, title, "Details",
                   NoticeAction{"Open Settings", "gearshape", [] {}});
    QApplication::processEvents();
    // The comparison is made on QString because the ellipsis is one character there but three
    // bytes in UTF-8, so chopped(1) takes off exactly the ellipsis. What is left must be a true
    // beginning of the title, and the length check rules out a title cut down to almost nothing.
    const QString shown = QString::fromStdString(hud.shownTitleText());
    EXPECT_EQ(hud.titleText(), title);
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(QString::fromStdString(title).startsWith(shown.chopped(1)));
    EXPECT_GT(shown.size(), 10);

    // A short title after a long one is shown whole, so nothing of the earlier shortening carries
    // over.
    hud.showNotice("folder.badge.plus", HUDTint::systemGreen, "Saved as destination", "Projects",
                   std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(hud.shownTitleText(), "Saved as destination");
}

TEST_F(ResultHUDWindow, AnEmptyResultLeavesTheNoticeAsItIs) {
    hud.show("move", completedReports(1), nullptr, std::nullopt, false);
    scheduler.advance(3000ms);
    // The empty result brings an Undo of its own, yet neither its text nor its button appears. It
    // does not restart the delay either: 3000 ms before it and 1000 ms after it make up the first
    // notice's 4000.
    hud.show(
        "copy", {}, [] {}, std::nullopt, false);
    EXPECT_EQ(hud.titleText(), "Move complete");
    EXPECT_FALSE(hud.undoButtonVisible());
    scheduler.advance(1000ms);
    EXPECT_FALSE(hud.isVisible());
}

TEST_F(ResultHUDWindow, HoveringHoldsTheNoticeAndLeavingRestartsTheDelay) {
    hud.show("move", completedReports(1), nullptr, std::nullopt, false);
    hover(QEvent::Enter);
    scheduler.advance(60s);
    EXPECT_TRUE(hud.isVisible());
    hover(QEvent::Leave);
    // Leaving starts the full 4000 ms again, however long the pointer rested on the notice.
    scheduler.advance(3999ms);
    EXPECT_TRUE(hud.isVisible());
    scheduler.advance(1ms);
    EXPECT_FALSE(hud.isVisible());
    hover(QEvent::Leave); // leaving a hidden notice does not bring it back
    scheduler.advance(10s);
    EXPECT_FALSE(hud.isVisible());
}

TEST_F(ResultHUDWindow, UndoRunsOnceAfterTheNoticeIsHidden) {
    int undone = 0;
    // Starts as true so that the last check can only pass if the callback ran and found the notice
    // already hidden.
    bool visibleWhenRun = true;
    hud.show(
        "move", completedReports(1),
        [&] {
            ++undone;
            visibleWhenRun = hud.isVisible();
        },
        std::nullopt, false);
    ASSERT_TRUE(hud.undoButtonVisible());
    EXPECT_EQ(hud.undoButtonTitle(), "Undo");
    hud.performUndo();
    // The first call used the action up, so this one finds nothing to run.
    hud.performUndo();
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(visibleWhenRun);
}

// The Undo of a job of a hundred thousand items holds its entry: a notice gone, by its delay or
// closed, no longer can be clicked and lets it go.
TEST_F(ResultHUDWindow, ANoticeGoneLetsGoOfItsUndo) {
    for (const bool closed : {false, true}) {
        // The only owning pointer is moved into the Undo callback and the test keeps a weak one,
        // so held expires exactly when the last copy of that callback is destroyed.
        auto entry = std::make_shared<int>(1);
        const std::weak_ptr<int> held = entry;
        hud.show(
            "move", completedReports(1), [entry = std::move(entry)] {}, std::nullopt, false);
        // Without this check a notice that dropped its callback at once would pass the test as
        // well.
        ASSERT_FALSE(held.expired());
        if (closed)
            hud.close();
        else
            scheduler.advance(60s);
        EXPECT_FALSE(hud.isVisible());
        EXPECT_TRUE(held.expired()) << (closed ? "closed" : "dismissed");
    }
}

TEST_F(ResultHUDWindow, ANoticeReplacesAResultAndItsUndo) {
    int undone = 0;
    hud.show(
        "move", completedReports(1), [&] { ++undone; }, std::nullopt, false);
    hud.showNotice("folder.badge.plus", HUDTint::systemGreen, "Saved as destination", "Projects",
                   std::nullopt);
    EXPECT_EQ(hud.titleText(), "Saved as destination");
    EXPECT_EQ(hud.detailText(), "Projects");
    EXPECT_FALSE(hud.undoButtonVisible());
    // The job's Undo went away with its result, and this notice has no action, so nothing runs.
    hud.performUndo();
    EXPECT_EQ(undone, 0);

    int opened = 0;
    hud.showNotice("exclamationmark.triangle.fill", HUDTint::systemYellow, "Veltrip can't read GNOME Files",
                   "Set it up.", NoticeAction{"Setup Health", "gearshape", [&] { ++opened; }});
    EXPECT_TRUE(hud.undoButtonVisible());
    EXPECT_EQ(hud.undoButtonTitle(), "Setup Health");
    EXPECT_DOUBLE_EQ(hud.dismissDelay(), 8); // an action button keeps the notice up longer
    // The same call runs whatever action the button carries, here the notice's own, and hides the
    // notice afterwards.
    hud.performUndo();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(hud.isVisible());
}

TEST_F(ResultHUDWindow, CloseHidesAtOnceAndAStaleDismissalDoesNotHideTheNextNotice) {
    hud.show("copy", completedReports(1), nullptr, std::nullopt, false);
    hud.close();
    EXPECT_FALSE(hud.isVisible());
    scheduler.advance(2000ms);
    hud.show("copy", completedReports(1), nullptr, std::nullopt, false);
    // This is 4500 ms after the first notice, past its 4000, but only 2500 ms into the second
    // one's own delay.
    scheduler.advance(2500ms); // the first notice's dismissal would have been due by now
    EXPECT_TRUE(hud.isVisible());
}

} // namespace
} // namespace veltrip

namespace veltrip {
namespace {

// The notice never takes the keyboard; Ctrl+Z in any of the app's windows reaches its Undo while a
// job's result with Undo shows, and nothing else: not a notice's own action, not a gone notice.
TEST_F(ResultHUDWindow, CtrlZInTheAppsWindowsUndoesTheJobWhileItsNoticeShows) {
    const auto shortcuts = hud.window().findChildren<QShortcut*>();
    // Must hold before front() is used below, which needs a list that is not empty.
    ASSERT_EQ(shortcuts.size(), 1);
    QShortcut& undoKey = *shortcuts.front();
    EXPECT_EQ(undoKey.key(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(undoKey.context(), Qt::ApplicationShortcut);

    int undone = 0;
    hud.show(
        "move", completedReports(1), [&] { ++undone; }, std::nullopt, false);
    // Emitting the signal takes the place of a key press, so no window needs the focus for this.
    emit undoKey.activated();
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(hud.isVisible());
    EXPECT_FALSE(hud.undoFromKeyboard());
    EXPECT_EQ(undone, 1);

    int opened = 0;
    hud.showNotice("exclamationmark.triangle", HUDTint::systemYellow, "Blocked", "Why",
                   NoticeAction{"Open Settings", "gear", [&] { ++opened; }});
    // The keyboard path is narrower than the button: performUndo would run this action, but here
    // it is refused and the notice stays up.
    EXPECT_FALSE(hud.undoFromKeyboard());
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(hud.isVisible());

    hud.show(
        "move", completedReports(1), [&] { ++undone; }, std::nullopt, false);
    // Well past the 8 seconds that a short result with Undo stays, so the notice has gone by its
    // delay and its callback must not run.
    scheduler.advance(20000ms);
    EXPECT_FALSE(hud.undoFromKeyboard());
    EXPECT_EQ(undone, 1);
}

} // namespace
} // namespace veltrip
