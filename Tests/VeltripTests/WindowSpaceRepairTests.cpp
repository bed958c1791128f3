/*
 * Drives the repair of windows that are visible to Qt yet on no desktop, using a fake window
 * server and a clock moved by hand, so no test waits in real time. A check is queued on the clock,
 * reads the server's state when it falls due, and for a lost window reverses its every-desktop
 * setting, holds that, then puts it back and logs the outcome. The later tests cover what queues a
 * check: a window's activation, the app becoming active, or a panel being brought to the front.
 * Results are read from the server's recorded join changes and query count and from the clock's
 * pending jobs.
 */
#include "AppProcess.h"
#include "Fakes/FakeWindowServer.h"
#include "QtTestApp.h"
#include "TempHome.h"

#include "Veltrip/Activity/ActivityHistoryWindowController.h"
#include "Veltrip/Destinations/DestinationManagerWindowController.h"
#include "Veltrip/FileJobs/ResultHUDWindowController.h"
#include "Veltrip/FileJobs/TransferProgressWindowController.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Windows/WindowSpaceRule.h"

#include "VeltripDesktop/QtPasteboard.h"
#include "VeltripPlatform/ManualScheduler.h"

#include <QEvent>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace veltrip {
namespace {

using std::chrono::milliseconds;

// Gives each test its own server, clock and application, so recorded changes and pending jobs
// start from nothing.
class WindowSpaceRepairTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        app_ = std::make_unique<testing::QtTestApp>();
        // Must come before a test shows or checks a window, so that the repair talks to this
        // test's server and clock.
        WindowSpaceRepair::useServices(server_, clock_);
    }
    void TearDown() override {
        // The window goes before the application, since a widget must not outlive its
        // QApplication. The temporary home goes last.
        window_.reset();
        app_.reset();
        TempHome::TearDown();
    }

    // A titled panel, shown, that the fake server reports lost: visible, off screen, on no desktop.
    PanelWindow& lostWindow(bool joinsAllSpaces = false) {
        window_ = std::make_unique<PanelWindow>(nullptr, Qt::Window);
        window_->setWindowTitle(QStringLiteral("Batch Rename"));
        window_->show();
        // Filled in after show(), because the entry is keyed by the native window's number.
        // Calling lostWindow() again destroys the previous panel, so references to that one must
        // not be kept.
        server_->windows[number()] = {false, false, joinsAllSpaces};
        return *window_;
    }
    // winId() creates the native window if there is none yet, so this belongs only with windows
    // that were already shown.
    std::uint32_t number() const { return std::uint32_t(window_->winId()); }

    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
    std::unique_ptr<PanelWindow> window_;
    QtPasteboard pasteboard_;

private:
    std::unique_ptr<testing::QtTestApp> app_;
};

TEST_F(WindowSpaceRepairTest, TheNoticesAndTheHistoryAndDestinationsWindowsJoinEveryDesktop) {
    // A clock apart from the fixture's keeps the notice's own timing out of the repair's. It is
    // declared before the controller that is given it, so it is destroyed after it.
    ManualScheduler hudClock;
    ResultHUDWindowController hud(hudClock);
    hud.showNotice("folder.badge.plus", HUDTint::systemGreen, "Saved as destination", "Projects",
                   std::nullopt);
    TransferProgressWindowController progress;
    progress.begin("copy", [] {});
    ActivityHistoryWindowController history(
        [] { return ActivityHistoryStore::Listing{}; },
        [](const ActivityHistoryStore::Listed&) { return std::shared_ptr<const ActivityHistory::Entry>(); },
        [](const std::vector<std::string>&) {}, [](const ActivityHistory::Entry&) {},
        [](const ActivityHistory::Entry&) {}, pasteboard_);
    history.showWindow();
    DestinationManagerWindowController destinations(
        [](auto completion) { completion(CurrentFinderFolder::noFolder()); });
    destinations.showWindow();

    // The fixture's clock is never advanced in this test, so no repair falls due and the join
    // changes come from opening the windows.
    const std::vector<QWidget*> joining = {&hud.window(), &progress.window(), history.window(),
                                           destinations.window()};
    for (QWidget* window : joining) {
        const auto joined = std::make_pair(std::uint32_t(window->winId()), true);
        EXPECT_NE(std::find(server_->joinChanges.begin(), server_->joinChanges.end(), joined),
                  server_->joinChanges.end())
            << window->windowTitle().toStdString();
    }
    // A panel that does not ask for it stays where it was shown.
    PanelWindow plain;
    plain.orderFrontRegardless();
    EXPECT_EQ(std::count_if(server_->joinChanges.begin(), server_->joinChanges.end(),
                            [&](const auto& change) { return change.first == std::uint32_t(plain.winId()); }),
              0);
}

// Steps to one millisecond before each deadline and then onto it: the server is acted on at 150
// ms, and the setting is put back 300 ms after that. Moving straight to the deadlines would miss a
// repair that acts too early.
TEST_F(WindowSpaceRepairTest, FlipsALostWindowToEveryDesktopAndPutsItBackAfterTheHold) {
    PanelWindow& window = lostWindow();
    WindowSpaceRepair::checkLater(&window);

    clock_->advance(milliseconds(149));
    EXPECT_TRUE(server_->joinChanges.empty()) << "checked before the read delay";
    clock_->advance(milliseconds(1));
    ASSERT_EQ(server_->joinChanges.size(), 1u);
    EXPECT_EQ(server_->joinChanges[0], std::make_pair(number(), true));

    // Stands in for the flip having worked. The state is read again at the put-back, which is why
    // the log line ends in true.
    server_->windows[number()].onScreen = true;
    clock_->advance(milliseconds(299));
    EXPECT_EQ(server_->joinChanges.size(), 1u) << "put back before the hold ended";
    clock_->advance(milliseconds(1));
    ASSERT_EQ(server_->joinChanges.size(), 2u);
    EXPECT_EQ(server_->joinChanges[1], std::make_pair(number(), false));
    EXPECT_EQ(testing::logMessages(),
              std::vector<std::string>{fmt::format(
                  "windows: window {} 'Batch Rename' (joinEverySpace) was on no Space - put back, "
                  "on screen now: true",
                  number())});
}

// The repair reverses whatever the window had. One already on every desktop gets false and then
// true, so it ends with its original setting rather than always with false.
TEST_F(WindowSpaceRepairTest, AWindowOnEveryDesktopIsMadeToLeaveThemAndRestored) {
    PanelWindow& window = lostWindow(true);
    WindowSpaceRepair::checkLater(&window);
    // A single advance crosses both deadlines, although the second job is queued only when the
    // first one runs.
    clock_->advance(WindowSpaceRule::readDelay + WindowSpaceRule::hold);
    ASSERT_EQ(server_->joinChanges.size(), 2u);
    EXPECT_FALSE(server_->joinChanges[0].second);
    EXPECT_TRUE(server_->joinChanges[1].second);
    EXPECT_TRUE(server_->windows[number()].joinsAllSpaces);
    ASSERT_EQ(testing::logMessages().size(), 1u);
    EXPECT_NE(
        testing::logMessages()[0].find("(leaveEverySpace) was on no Space - put back, on screen now: false"),
        std::string::npos);
}

// Each full round takes 150 + 300 = 450 ms and adds two join changes. A window that stays lost
// after one round is not flipped again, which would otherwise repeat at every check.
TEST_F(WindowSpaceRepairTest, RepairsOnceUntilTheWindowIsSeenOnScreenAgain) {
    PanelWindow& window = lostWindow();
    WindowSpaceRepair::checkLater(&window);
    clock_->advance(milliseconds(450));
    ASSERT_EQ(server_->joinChanges.size(), 2u); // still off screen after the put-back

    WindowSpaceRepair::checkLater(&window);
    clock_->advance(milliseconds(450));
    EXPECT_EQ(server_->joinChanges.size(), 2u) << "repaired a second time while it kept failing";

    // This check changes nothing, but seeing the window on screen makes it eligible again. Without
    // it the last round would stay at 2 changes instead of reaching 4.
    server_->windows[number()].onScreen = true;
    WindowSpaceRepair::checkLater(&window);
    clock_->advance(milliseconds(450));
    EXPECT_EQ(server_->joinChanges.size(), 2u);

    server_->windows[number()].onScreen = false;
    WindowSpaceRepair::checkLater(&window);
    clock_->advance(milliseconds(450));
    EXPECT_EQ(server_->joinChanges.size(), 4u) << "seen on screen, so eligible again";
}

// Each case alters one thing about an otherwise lost window. The first two alter the server's
// state; the last two alter the widget while the server still reports it lost, so the check has to
// consult both.
TEST_F(WindowSpaceRepairTest, LeavesAloneWhatIsNotLost) {
    struct Case {
        const char* name;
        std::function<void(PanelWindow&, testing::FakeWindowServer::Window&)> arrange;
    };
    const Case cases[] = {
        {"on screen", [](PanelWindow&, auto& state) { state.onScreen = true; }},
        {"on another desktop", [](PanelWindow&, auto& state) { state.onAnySpace = true; }},
        {"hidden", [](PanelWindow& window, auto&) { window.hide(); }},
        {"minimised", [](PanelWindow& window, auto&) { window.showMinimized(); }},
    };
    for (const auto& c : cases) {
        // The server is shared by all the cases, so changes recorded in one would be blamed on the
        // next.
        server_->joinChanges.clear();
        PanelWindow& window = lostWindow();
        c.arrange(window, server_->windows[number()]);
        WindowSpaceRepair::checkLater(&window);
        clock_->advance(milliseconds(450));
        EXPECT_TRUE(server_->joinChanges.empty()) << c.name;
    }
}

// Even asking for the window's number would create its native window. The created attribute must
// stay unset and the server must not be queried.
TEST_F(WindowSpaceRepairTest, NeverTouchesAWindowThatWasNeverShown) {
    PanelWindow window(nullptr, Qt::Window);
    WindowSpaceRepair::checkLater(&window);
    clock_->advance(milliseconds(450));
    EXPECT_EQ(server_->queries, 0);
    EXPECT_FALSE(window.testAttribute(Qt::WA_WState_Created));
}

// The queued job outlives the window, so it must notice that the window is gone before using it.
// Zero queries shows that it stops there.
TEST_F(WindowSpaceRepairTest, AWindowGoneBeforeItsCheckIsForgotten) {
    PanelWindow& window = lostWindow();
    WindowSpaceRepair::checkLater(&window);
    window_.reset();
    clock_->advance(milliseconds(450));
    EXPECT_EQ(server_->queries, 0);
}

TEST_F(WindowSpaceRepairTest, ActivationOfTitledWindowsTriggersChecksAndStartingTwiceWatchesOnce) {
    WindowSpaceRepair::start();
    WindowSpaceRepair::start();

    PanelWindow titled(nullptr, Qt::Window);
    PanelWindow frameless(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    // One event serves both windows because sendEvent leaves it with the caller.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&frameless, &activate);
    EXPECT_EQ(clock_->pendingCount(), 0u);
    QCoreApplication::sendEvent(&titled, &activate);
    // Exactly one job, although start() ran twice: a second watcher would have queued another for
    // the same activation.
    EXPECT_EQ(clock_->pendingCount(), 1u);
}

TEST_F(WindowSpaceRepairTest, TheAppBecomingActiveChecksEveryVisibleTitledWindow) {
    WindowSpaceRepair::start();
    PanelWindow shown(nullptr, Qt::Window);
    shown.show();
    PanelWindow hidden(nullptr, Qt::Window);
    PanelWindow hud(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    hud.show();
    // Runs out any checks that showing the windows has queued, so that the count taken next is a
    // steady baseline.
    clock_->advance(milliseconds(450));
    const std::size_t before = clock_->pendingCount();

    // Emitted by hand, so the test does not depend on the platform really activating the app. Of
    // the three windows only `shown` is both visible and titled, hence one more job.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(clock_->pendingCount(), before + 1);
}

// start() is not called here, so the job comes from orderFrontRegardless() itself. That covers
// frameless panels, which the activation watcher passes over.
TEST_F(WindowSpaceRepairTest, APanelBroughtFrontAsksForOneCheckWhateverItsStyle) {
    PanelWindow hud(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    hud.orderFrontRegardless();
    EXPECT_TRUE(hud.isVisible());
    EXPECT_EQ(clock_->pendingCount(), 1u);
}

} // namespace
} // namespace veltrip
