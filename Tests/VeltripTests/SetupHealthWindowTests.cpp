/*
 * Tests the Setup Health window alone, with the runtime replaced by a read closure over raw and by
 * handlers that record clicks. Showing or refreshing the window puts up a spinner and starts a
 * read, and its snapshot comes back through mainQueue, which settle() pumps. While the window is
 * open, a timer on the manual scheduler starts further reads; tick() moves the time on by one
 * second and waits for that read. Tests change the readings through setRaw(), since raw is shared
 * with the reading side under a mutex. Each window comes from make(), and a reference to it lasts
 * until the next make() or reset.
 */
#include "AppProcess.h"
#include "EventCeiling.h"
#include "GuiTest.h"
#include "LayoutChecks.h"
#include "OtherDesktopWords.h"

#include "Veltrip/PanelWindow.h"
#include "Veltrip/SetupHealth/SetupHealthWindowController.h"
#include "Veltrip/StatusWordColor.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"
#include "VeltripDesktop/ControlTitle.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <QScreen>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace veltrip {
namespace {

using Requirement = SetupHealthRequirement;

class SetupHealthWindowTest : public testing::GuiTest {
protected:
    // The window goes before the base class tears down, while the fixture members its closures use
    // are all still there.
    void TearDown() override {
        controller.reset();
        GuiTest::TearDown();
    }

    // True shows the welcome card, false leaves it out, and nullopt goes by the saved preference.
    // The new controller is built before an older one is destroyed, so tests that need a clean
    // start reset it first.
    SetupHealthWindowController& make(std::optional<bool> firstRun = false) {
        controller = std::make_unique<SetupHealthWindowController>(
            [this] {
                // Counted outside the lock, which is why reads is atomic.
                ++reads;
                std::lock_guard<std::mutex> lock(mutex);
                // The snapshot is built while the lock is held, so it cannot mix old and new
                // readings.
                return SetupHealthPolicy::snapshot(raw);
            },
            [this](const SetupHealthItem& item) { actions.push_back(item); }, [this] { ++reopens; },
            mainQueue, scheduler, firstRun);
        return *controller;
    }

    void setRaw(const SetupHealthRawStatus& next) {
        std::lock_guard<std::mutex> lock(mutex);
        raw = next;
    }

    // Waits for both conditions: the spinner is gone and a snapshot is there. It returns false
    // when the ceiling passes, so callers assert on it before looking at rows.
    bool settle() {
        return mainQueue.pumpUntil(
            [&] { return !controller->isSpinnerShowing() && controller->shownSnapshot(); },
            testing::eventCeiling);
    }

    // One live tick and the read it starts, to its end.
    void tick() {
        // One second is enough for the live timer to fire once.
        scheduler.advance(std::chrono::seconds(1));
        // A failed ASSERT here leaves tick() only; the calling test goes on to its own checks.
        ASSERT_TRUE(
            mainQueue.pumpUntil([&] { return !controller->liveReadInFlight(); }, testing::eventCeiling));
    }

    // Counts lines that equal the text in full, so a changed number in a message is not counted.
    static int logCount(const std::string& line) {
        const auto messages = testing::logMessages();
        return static_cast<int>(std::count(messages.begin(), messages.end(), line));
    }

    PumpedMainQueue mainQueue;
    // Time stands still until a test advances it, so no live read comes by surprise.
    ManualScheduler scheduler;
    std::mutex mutex;
    // None of these five readings is a finished one, yet the window counts four rows as needing
    // attention; the header and log checks rely on that number.
    SetupHealthRawStatus raw{FinderSyncExtensionStatus::notFound, false, FullDiskAccessStatus::denied,
                             AutomationPermissionStatus::notDetermined, LaunchAtLoginStatus::notRegistered};
    std::atomic<int> reads = 0;
    std::vector<SetupHealthItem> actions;
    int reopens = 0;
    // Declared last and so destroyed first, before the queue, scheduler and mutex it uses.
    std::unique_ptr<SetupHealthWindowController> controller;
};

// Follows one window through three readings: Full Disk Access denied, granted and denied again,
// with the reopen row coming and going accordingly.
TEST_F(SetupHealthWindowTest, SpinnerAloneThenTheRowsWithTheReopenRowUnderDeniedFullDiskAccess) {
    auto& window = make();
    window.showWindow();
    EXPECT_TRUE(window.window()->isVisible());
    // The queue has not been pumped yet, so no result can have arrived and the spinner is the only
    // row.
    EXPECT_EQ(window.rowKinds(), std::vector<std::string>{"spinner"});
    ASSERT_TRUE(settle());
    // The reopen row comes straight after fullDiskAccess with no separator between them, which
    // ties it to that row.
    EXPECT_EQ(window.rowKinds(),
              (std::vector<std::string>{"finderSyncExtension", "separator", "accessibility", "separator",
                                        "fullDiskAccess", "reopen", "separator", "automation", "separator",
                                        "launchAtLogin"}));
    EXPECT_EQ(window.pillText(Requirement::automation), "NOT ASKED YET");
    EXPECT_EQ(window.pillText(Requirement::finderSyncExtension), "NOT INSTALLED");
    EXPECT_EQ(
        window.detailText(Requirement::launchAtLogin).toStdString(),
        "Enable launch at login so Veltrip is ready when the file manager is. Enable writes Veltrip\u2019s "
        "autostart entry.");
    EXPECT_EQ(window.actionButton(Requirement::fullDiskAccess)->text(), "Show Folder");
    // Shown with its "&", not as a mnemonic.
    EXPECT_EQ(window.reopenButton()->text(), ControlTitle::literal("Quit & Reopen"));
    // An exact count: one rendering for the one read so far.
    EXPECT_EQ(logCount("setup health: rendered attention=4"), 1);
    EXPECT_EQ(logCount("setup health: window shown"), 1);

    // Granted: no reopen row; a row without an action keeps its place for the button.
    setRaw({FinderSyncExtensionStatus::enabled, true, FullDiskAccessStatus::granted,
            AutomationPermissionStatus::granted, LaunchAtLoginStatus::enabled});
    window.refresh();
    ASSERT_TRUE(settle());
    const auto kinds = window.rowKinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "reopen"), 0);
    EXPECT_EQ(window.reopenButton(), nullptr);
    QPushButton* hidden = window.actionButton(Requirement::accessibility);
    ASSERT_NE(hidden, nullptr);
    // isVisibleTo asks about the button's own hidden state relative to the window, so the answer
    // does not hang on the window being on screen.
    EXPECT_FALSE(hidden->isVisibleTo(window.window()));
    // Hidden but still 164 wide, which keeps the texts of the rows with and without a button in
    // line.
    EXPECT_EQ(hidden->width(), 164);
    EXPECT_EQ(window.window()->width(), 680);

    setRaw({FinderSyncExtensionStatus::enabled, true, FullDiskAccessStatus::denied,
            AutomationPermissionStatus::granted, LaunchAtLoginStatus::enabled});
    window.refresh();
    ASSERT_TRUE(settle());
    window.reopenButton()->click();
    EXPECT_EQ(reopens, 1);
    EXPECT_EQ(logCount("setup health: Quit & Reopen clicked"), 1);
}

// Live reads go on every second while the window is open, leave the rows alone when nothing
// changed, and end after it closes.
TEST_F(SetupHealthWindowTest, LiveReadRedrawsOnlyOnChangeAndStopsAfterClose) {
    auto& window = make();
    window.showWindow();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(window.liveReadsRunning());
    // Redrawing builds new row widgets, so finding the same pointer later shows that the row was
    // left alone.
    QWidget* firstRow = window.actionButton(Requirement::finderSyncExtension);
    for (int second = 0; second < 3; ++second)
        tick();
    // One read from showing the window and one for each of three ticks make four.
    EXPECT_GE(reads, 4);
    EXPECT_EQ(logCount("setup health: live re-read found a change"), 0);
    EXPECT_EQ(window.actionButton(Requirement::finderSyncExtension), firstRow) << "redrawn without a change";

    // Only the menus reading differs from the starting values, and that is enough for a redraw.
    setRaw({FinderSyncExtensionStatus::enabled, false, FullDiskAccessStatus::denied,
            AutomationPermissionStatus::notDetermined, LaunchAtLoginStatus::notRegistered});
    tick();
    EXPECT_EQ(logCount("setup health: live re-read found a change"), 1);
    EXPECT_EQ(window.pillText(Requirement::finderSyncExtension), "ENABLED");

    window.closePanel();
    EXPECT_FALSE(window.window()->isVisible());
    const int before = reads;
    // The timer is checked after one more second, which gives a timer that ends itself at its next
    // tick the time to do so.
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_FALSE(window.liveReadsRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // Five more seconds bring no read, compared with the count taken right after closing.
    scheduler.advance(std::chrono::seconds(5));
    EXPECT_EQ(reads, before);

    // Showing it again starts reading again, with one timer.
    window.showWindow();
    // The second call finds the reads already running and must not add another timer, or each
    // second would bring two reads.
    window.showWindow();
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

// The handler has run by the time click() returns, and the refresh starts after it, so the new
// read sees what the action changed.
TEST_F(SetupHealthWindowTest, ActionClickCallsTheHandlerThenRefreshes) {
    auto& window = make();
    window.showWindow();
    ASSERT_TRUE(settle());
    window.actionButton(Requirement::launchAtLogin)->click();
    ASSERT_EQ(actions.size(), 1u);
    // The handler gets the row's whole item, with the action title that was on the button.
    EXPECT_EQ(actions[0].actionTitle, "Enable");
    EXPECT_TRUE(window.isSpinnerShowing());
    ASSERT_TRUE(settle());
}

TEST_F(SetupHealthWindowTest, WelcomeCardUntilGotIt) {
    Preferences::setDidDismissSetupTips(false);
    // With nullopt the cleared preference decides, so the card appears.
    auto& window = make(std::nullopt);
    ASSERT_TRUE(window.isTipsCardShown());
    window.showWindow();
    ASSERT_TRUE(settle());
    // Never taller than the screen allows: capped at its visible height less 60, and scrolling.
    const int available = window.window()->screen()->availableGeometry().height();
    const int withCard = window.window()->height();
    // The cap has a floor of 320: with 768 available it is 708, while 360 would give 300 and so
    // becomes 320.
    EXPECT_LE(withCard, std::max(available - 60, 320));
    window.gotItButton()->click();
    EXPECT_FALSE(window.isTipsCardShown());
    EXPECT_TRUE(Preferences::didDismissSetupTips());
    EXPECT_EQ(logCount("setup health: welcome card dismissed"), 1);
    // The window gives back the card's space at once.
    EXPECT_LT(window.window()->height(), withCard);

    controller.reset();
    // A new window made the same way finds the dismissal saved and leaves the card out.
    EXPECT_FALSE(make(std::nullopt).isTipsCardShown());
    // An explicit true wins over the saved dismissal.
    EXPECT_TRUE(make(true).isTipsCardShown());
}

// The card starts with general wording, takes a name when told one, and ignores a name that comes
// after it was dismissed.
TEST_F(SetupHealthWindowTest, TheWelcomeCardNamesTheFileManagerItIsTold) {
    auto& window = make(true);
    // Reads all labels of the window at the time of the call and skips those without text.
    const auto cardTexts = [&] {
        std::vector<std::string> texts;
        for (const QLabel* label : window.window()->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts.push_back(label->text().toStdString());
        return texts;
    };
    const auto holds = [&](const std::string& part) {
        const auto texts = cardTexts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    };
    // With no name given, the sentences say "the file manager" or "a file manager".
    EXPECT_TRUE(holds("Review what Veltrip needs from this desktop and its file manager."));
    EXPECT_TRUE(holds("A few everyday things Veltrip adds to the file manager:"));
    EXPECT_TRUE(holds("Any side of a file manager window"));
    EXPECT_TRUE(holds("Finish the quick setup below to turn on the Veltrip menu in the file manager."));
    // The bare name is passed; the sentences drop or keep their article to suit: "to GNOME Files"
    // but "a GNOME Files window".
    window.setFileManagerName({"GNOME Files"});
    EXPECT_TRUE(holds("A few everyday things Veltrip adds to GNOME Files:"));
    EXPECT_TRUE(holds("Any side of a GNOME Files window"));
    EXPECT_TRUE(holds("Finish the quick setup below to turn on the Veltrip menu in GNOME Files."));
    EXPECT_FALSE(holds("file manager can"));
    // Checks each text that is on the card, so a sentence added later is covered as well.
    for (const auto& text : cardTexts())
        EXPECT_EQ(testing::otherDesktopWord(text), std::nullopt) << text;

    // Once the card is gone, a new name changes nothing and touches nothing gone with it.
    window.gotItButton()->click();
    // Widgets released with deleteLater() live on until this event is handled. Sending it now
    // makes sure that the next call meets a card that is really gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.setFileManagerName({"Nemo"});
    EXPECT_FALSE(holds("Nemo"));
}

// The header says at a glance how many rows need attention; a row this session keeps out of reach
// is information (no red mark, not counted), and the welcome card promises only what works here.
TEST_F(SetupHealthWindowTest, TheHeaderCountsWhatNeedsAttentionAndWaylandRowsAreInformation) {
    using enum FinderSyncExtensionStatus;
    // The base case with nothing left to do; the others are copies that change one reading, so a
    // different summary has one cause.
    const SetupHealthRawStatus allSet{enabled,
                                      true,
                                      FullDiskAccessStatus::granted,
                                      AutomationPermissionStatus::granted,
                                      LaunchAtLoginStatus::enabled,
                                      FileManagerName{"GNOME Files"}};
    SetupHealthRawStatus oneOff = allSet;
    oneOff.launchAtLogin = LaunchAtLoginStatus::notRegistered;
    SetupHealthRawStatus wayland = allSet;
    wayland.waylandSession = true;
    SetupHealthRawStatus waylandAndMenus = wayland;
    waylandAndMenus.finderSync = notFound;
    // The "four" case copies the fixture's starting raw while the table is built, before the
    // loop's first setRaw() overwrites it.
    const struct {
        const char* name;
        SetupHealthRawStatus raw;
        const char* summary;
    } cases[] = {
        {"all set", allSet, "Everything is set up"},
        {"one", oneOff, "1 item needs attention"},
        {"four", raw, "4 items need attention"},
        {"wayland", wayland, "Everything is set up"},
        {"wayland and menus", waylandAndMenus, "1 item needs attention"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        setRaw(each.raw);
        auto& window = make(true);
        window.setFileManagerName({"GNOME Files"});
        // The window is told separately that the Shelf floats; here that goes together with the
        // Wayland session.
        window.setShelfFloats(each.raw.waylandSession);
        // Empty before the first reading, so the header does not claim that all is well too early.
        EXPECT_EQ(window.headerSummary(), QString());
        window.showWindow();
        ASSERT_TRUE(settle());
        EXPECT_EQ(window.headerSummary(), QString::fromLatin1(each.summary));

        // Rows are found by object name, which is the requirement's own text. A missing row or
        // pill gives an invalid colour, which fails the comparison instead of crashing.
        const auto pillColour = [&](Requirement requirement) {
            const auto* row =
                window.window()->findChild<QWidget*>(QString::fromUtf8(toString(requirement).data()));
            const auto* pill = row ? row->findChild<QLabel*>(QStringLiteral("pill")) : nullptr;
            return pill ? pill->palette().color(QPalette::WindowText) : QColor();
        };
        const QPalette palette = window.window()->palette();
        for (const auto requirement : {Requirement::accessibility, Requirement::automation}) {
            // The readings behind these two rows are good in the Wayland cases; the session alone
            // makes them unavailable, in the secondary colour and not in red.
            if (each.raw.waylandSession) {
                EXPECT_EQ(window.pillText(requirement), "NOT AVAILABLE");
                EXPECT_EQ(pillColour(requirement), StatusWordColor::secondaryLabel(palette));
            }
        }
        if (each.raw.finderSync == notFound) {
            EXPECT_EQ(pillColour(Requirement::finderSyncExtension), StatusWordColor::red(palette));
        }

        // The card's last line follows the menus row; its docking promise follows the session.
        EXPECT_EQ(window.welcomeFinishText(),
                  each.raw.finderSync == enabled
                      ? "The Veltrip menu is on in GNOME Files: right-click a file or folder there to use it."
                      : "Finish the quick setup below to turn on the Veltrip menu in GNOME Files.");
        // Exactly one of the two promises is made: docking to a side in an X11 session, floating
        // in a Wayland one.
        EXPECT_EQ(window.welcomeFeatureText(1).contains("Any side of"), !each.raw.waylandSession);
        EXPECT_EQ(window.welcomeFeatureText(1).contains("floats in a window of its own"),
                  each.raw.waylandSession);
        // The next case then starts with a new window and an empty header.
        controller.reset();
    }
}

// Opened from another window, it belongs to that one (a Wayland compositor keeps it in front of
// it); the rows that arrive after it is shown only ever shrink it, so a window manager that keeps it
// where it first put it never sees it grow past the bottom of the screen.
TEST_F(SetupHealthWindowTest, OpensInFrontOfItsOpenerAndOnlyShrinksWhenTheRowsArrive) {
    QWidget opener;
    opener.resize(420, 300);
    // The opener has to be shown to get the native window handle that the transient parent is
    // compared with.
    opener.show();
    auto& window = make(true);
    window.showWindow(&opener);
    ASSERT_NE(window.window()->windowHandle(), nullptr);
    EXPECT_EQ(window.window()->windowHandle()->transientParent(), opener.windowHandle());
    const QRect visible = window.window()->screen()->availableGeometry();
    // Taken while the spinner is still the only row, so this is the size and place the window
    // manager first saw.
    const QRect shown = window.window()->frameGeometry();
    EXPECT_TRUE(visible.contains(shown));
    ASSERT_TRUE(settle());
    EXPECT_LE(window.window()->frameGeometry().height(), shown.height());
    // The top edge stays put, so any change in height happens at the bottom.
    EXPECT_EQ(window.window()->frameGeometry().top(), shown.top());
    EXPECT_TRUE(visible.contains(window.window()->frameGeometry()));

    // Shown again from the tray: in front of nothing in particular.
    window.closePanel();
    // Shown without an opener, the window must drop the earlier parent, or it would stay tied to a
    // window that no longer has to do with it.
    window.showWindow();
    EXPECT_EQ(window.window()->windowHandle()->transientParent(), nullptr);
    ASSERT_TRUE(settle());
}

// A detail that wraps to four lines (Thunar, Automation denied) shows its last line whole, with and
// without the welcome card, and again after the rows are read anew.
TEST_F(SetupHealthWindowTest, LongRowDetailsAreNeverCutOff) {
    // The card takes up height of its own, so the rows are checked in both layouts.
    for (const bool firstRun : {false, true}) {
        SCOPED_TRACE(firstRun ? "with the welcome card" : "without the welcome card");
        // This name and the denied Automation reading together give the long detail the test is
        // about.
        setRaw({FinderSyncExtensionStatus::enabled, true, FullDiskAccessStatus::granted,
                AutomationPermissionStatus::denied, LaunchAtLoginStatus::notRegistered,
                FileManagerName{"Thunar"}});
        auto& window = make(firstRun);
        window.setFileManagerName({"Thunar"});
        window.showWindow();
        ASSERT_TRUE(settle());
        // The Automation row's detail, found through its row.
        const auto* detail = window.actionButton(Requirement::automation)
                                 ->parentWidget()
                                 ->findChild<QLabel*>(QStringLiteral("detail"));
        ASSERT_NE(detail, nullptr);
        // The height the text needs at its present width, divided by the line spacing, is the
        // number of wrapped lines: 64 over 16 would be four.
        const int lines = detail->heightForWidth(detail->width()) / detail->fontMetrics().lineSpacing();
        // Guards the test itself: with a shorter text the clipping check would pass without
        // proving anything.
        EXPECT_GE(lines, 4) << "the case needs a long detail";
        testing::expectNothingClippedAtMinimumSize(window.window());

        // The rows are laid out again by a fresh read, which must give the long detail its full
        // height a second time.
        window.refresh();
        ASSERT_TRUE(settle());
        testing::expectNothingClippedAtMinimumSize(window.window());
        controller.reset();
    }
}

} // namespace
} // namespace veltrip
