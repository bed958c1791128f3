// The shuttle where the desktop binds its shortcuts (a Wayland session's portal): the manager over
// the app's portal client, on a bus of the test's own where the test plays the portal.
#include "AppProcess.h"
#include "EventPump.h"
#include "FakeShortcutsPortal.h"
#include "GuiTest.h"
#include "ProgramPaths.h"
#include "SessionBusDaemon.h"

#include "Veltrip/Shuttle/ShuttleHotkeyManager.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripDesktop/PortalGlobalHotkeys.h"

#include <QDBusConnection>
#include <QProcess>

#include <fstream>
#include <optional>

namespace veltrip {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using Portal = testing::FakeShortcutsPortal;
using Binding = ShuttleHotkeys::DesktopBinding;
using State = Binding::State;

// Two named connections to one private bus let a single process hold both ends: "app" belongs to
// the portal client under test, "portal" to the fake. Nothing crosses between them until events
// are pumped, so a test can check the state before an answer and then wait for what follows it.
class ShuttleThroughPortalTest : public testing::GuiTest {
protected:
    // The order matters: the connections need the daemon's address, and the fake portal is given
    // its connection by name. A fatal failure here skips the test body but not TearDown, which may
    // then find some of the optionals empty.
    void SetUp() override {
        GuiTest::SetUp();
        daemon_.emplace(root());
        ASSERT_FALSE(daemon_->address().empty()) << "dbus-daemon did not start";
        for (const char* name : {"app", "portal"})
            ASSERT_TRUE(QDBusConnection::connectToBus(QString::fromStdString(daemon_->address()), name)
                            .isConnected());
        portal_.emplace("portal");
    }
    // The teardown is spelled out because member order would get it wrong: daemon_, actions_ and
    // failures_ are declared after manager_ and would be destroyed before it. The manager goes
    // before the client it was built over, and the bus goes last.
    void TearDown() override {
        manager_.reset();
        hotkeys_.reset();
        portal_.reset();
        // Qt keeps connections by name, and connecting again under a known name returns the old
        // one. Without this the next test would be handed a connection to a daemon that has ended.
        for (const char* name : {"app", "portal"})
            QDBusConnection::disconnectFromBus(name);
        daemon_.reset();
        GuiTest::TearDown();
    }

    // The manager over a portal client that has not heard back from the portal yet.
    ShuttleHotkeyManager& manager() {
        // Short bounds keep the unanswered case quick. The 1500 ms are also what its expected text
        // reports as "1.5 s", so the two change together.
        hotkeys_.emplace("app", PortalGlobalHotkeys::Bounds{1500ms, 1500ms, 1500ms});
        // The callbacks write down the action's name instead of doing anything, so a test can
        // compare which ran and in what order. They capture the fixture, so the manager must go
        // before the vectors do.
        manager_.emplace(
            *hotkeys_, [this] { actions_.push_back("stage"); }, [this] { actions_.push_back("drop"); },
            [this] { actions_.push_back("shelf"); },
            [this](const std::string& failed) { failures_.push_back(failed); });
        // Registered after construction, so changes_ counts from zero for what happens later.
        manager_->observeChanges([this] { ++changes_; });
        return *manager_;
    }
    // Any decision ends the wait, a missing portal included; callers check which one it was.
    bool routeDecided() {
        return testing::pumpUntil([this] { return hotkeys_->route() != GlobalHotkeys::Route::checking; });
    }
    // The log accumulates over a test, so callers pass the running total, not the number of new
    // lines. In the first test enabling, the changed trigger and the closed session make 3,
    // switching off makes 4, and the wait after switching on again is therefore for 5.
    bool logged(std::size_t lines) {
        return testing::pumpUntil([&] { return testing::logMessages().size() >= lines; });
    }

    std::optional<Portal> portal_;
    std::optional<PortalGlobalHotkeys> hotkeys_;
    std::optional<ShuttleHotkeyManager> manager_;
    Strings actions_;
    Strings failures_;
    int changes_ = 0;

private:
    std::optional<testing::SessionBusDaemon> daemon_;
};

TEST_F(ShuttleThroughPortalTest, TheDesktopBindsTheShortcutsAndItsPressesRunTheirActions) {
    // The portal must be on the bus before the client is made, or the client's check would find
    // none.
    ASSERT_TRUE(portal_->start());
    ShuttleHotkeyManager& shuttle = manager();
    // No event has been pumped since the client was made, so the portal's presence is still
    // unknown.
    EXPECT_EQ(shuttle.desktopBinding(), (Binding{State::checking, {}, {}}));
    ASSERT_TRUE(routeDecided());
    EXPECT_EQ(changes_, 1);
    EXPECT_TRUE(shuttle.shortcutsAvailable());
    EXPECT_EQ(shuttle.desktopBinding(), (Binding{State::ready, {}, {}}));

    // The repeated call must be harmless: below there is one session, one log line, and a change
    // count that goes from 1 to 3 over both calls and the portal's answer.
    shuttle.setEnabled(true);
    shuttle.setEnabled(true);
    EXPECT_EQ(shuttle.desktopBinding(), (Binding{State::binding, {}, {}}));
    ASSERT_TRUE(logged(1));
    EXPECT_EQ(testing::logMessages(),
              Strings{"shuttle: enabled (3 of 3 hotkeys bound by the desktop: stage=Ctrl+Alt+S, "
                      "drop=Ctrl+Alt+D, shelf=Ctrl+Alt+A)"});
    EXPECT_EQ(portal_->sessionsCreated, 1);
    // The keys go out in the portal's spelling, "CTRL+ALT+s", and come back in the desktop's,
    // "Ctrl+Alt+S", which is what the log and the binding show. The comparison also fixes the
    // order in which the shortcuts are asked for.
    EXPECT_EQ(
        portal_->asked,
        (std::vector<Portal::Asked>{
            {"stage", "Stage the selection in the file manager on the Veltrip Shelf", "CTRL+ALT+s"},
            {"drop", "Move the Veltrip Shelf's items into the folder open in the file manager", "CTRL+ALT+d"},
            {"shelf", "Show or hide the Veltrip Shelf", "CTRL+ALT+a"}}));
    EXPECT_EQ(shuttle.desktopBinding(), (Binding{State::bound,
                                                 {{ShuttleHotkeys::stage, "Ctrl+Alt+S"},
                                                  {ShuttleHotkeys::drop, "Ctrl+Alt+D"},
                                                  {ShuttleHotkeys::shelf, "Ctrl+Alt+A"}},
                                                 {}}));
    EXPECT_EQ(changes_, 3);

    // Pressed in another order than they were bound, so the recorded actions show that each press
    // is matched by its id.
    portal_->press("shelf");
    portal_->press("drop");
    ASSERT_TRUE(testing::pumpUntil([this] { return actions_.size() == 2; }));
    EXPECT_EQ(actions_, (Strings{"shelf", "drop"}));

    // The user gives a shortcut other keys in the desktop's settings, then the desktop ends the
    // session: each is one line, and what Settings reads follows.
    portal_->changeTriggers({{"stage", "Meta+S"}});
    ASSERT_TRUE(logged(2));
    // Only stage was changed, yet the line lists all three, so the latest line alone tells the
    // current keys.
    EXPECT_EQ(testing::logMessages().back(),
              "shuttle: the desktop now binds stage=Meta+S, drop=Ctrl+Alt+D, shelf=Ctrl+Alt+A");
    EXPECT_EQ(shuttle.desktopBinding()->bound.front(),
              (std::pair{ShuttleHotkeys::stage, std::string("Meta+S")}));
    portal_->closeSession();
    ASSERT_TRUE(logged(3));
    EXPECT_EQ(testing::logMessages().back(),
              "shuttle: the desktop ended the shortcuts: it closed the shortcuts' session");
    // The bound keys are dropped and the reason is kept. The failure callback stays silent, as the
    // next check shows: an end on the desktop's side is told through the binding and the log.
    EXPECT_EQ(shuttle.desktopBinding(), (Binding{State::failed, {}, "it closed the shortcuts' session"}));
    EXPECT_TRUE(failures_.empty());

    // Switched off and on again, the desktop is asked afresh; off, the session is given back.
    shuttle.setEnabled(false);
    // Switching off is logged at once, so no pumping is needed. The state goes back to ready,
    // without the old reason, because the portal itself is still there.
    EXPECT_EQ(testing::logMessages().back(), "shuttle: disabled");
    EXPECT_EQ(shuttle.desktopBinding(), (Binding{State::ready, {}, {}}));
    shuttle.setEnabled(true);
    ASSERT_TRUE(logged(5));
    // The desktop remembers the keys the user gave.
    EXPECT_EQ(testing::logMessages().back(),
              "shuttle: enabled (3 of 3 hotkeys bound by the desktop: stage=Meta+S, "
              "drop=Ctrl+Alt+D, shelf=Ctrl+Alt+A)");
    EXPECT_EQ(portal_->sessionsCreated, 2);
    // The handle is copied while the session is open. The closed list must then hold this second
    // session alone: the first was ended by the portal, so the client had nothing to give back.
    const QString session = portal_->session;
    shuttle.setEnabled(false);
    ASSERT_TRUE(testing::pumpUntil([&] { return portal_->sessionsClosed == std::vector<QString>{session}; }));
}

// What the desktop declined or could not do is said as such: no other program is blamed.
TEST_F(ShuttleThroughPortalTest, ARefusalOrAFailureIsLoggedOnceAndBlamesNoOtherProgram) {
    struct Case {
        std::string name;
        Portal::Answer answer;
        std::string line;
        Binding binding;
    };
    // A refusal carries no reason, since the user simply said no. The two failures carry one, and
    // the same words end the log line.
    const Case cases[] = {
        {"declined",
         Portal::Answer::cancelled,
         "shuttle: enabled, but the shortcuts were declined when the desktop asked",
         {State::refused, {}, {}}},
        {"ended",
         Portal::Answer::ended,
         "shuttle: enabled, but the desktop did not bind the shortcuts: it ended the request",
         {State::failed, {}, "it ended the request"}},
        {"unanswered",
         Portal::Answer::noResponse,
         "shuttle: enabled, but the desktop did not bind the shortcuts: it did not answer within 1.5 s",
         {State::failed, {}, "it did not answer within 1.5 s"}},
    };
    ASSERT_TRUE(portal_->start());
    for (const auto& c : cases) {
        // One portal serves all the cases, so its answer is set before the new client can ask.
        portal_->bindAnswer = c.answer;
        ShuttleHotkeyManager& shuttle = manager();
        ASSERT_TRUE(routeDecided()) << c.name;
        // Counted once the route is decided and before enabling, so the wait is for the line that
        // enabling causes. Earlier cases have left their lines in the log.
        const std::size_t before = testing::logMessages().size();
        shuttle.enable();
        ASSERT_TRUE(logged(before + 1)) << c.name;
        EXPECT_EQ(testing::logMessages().back(), c.line) << c.name;
        EXPECT_EQ(shuttle.desktopBinding(), c.binding) << c.name;
        EXPECT_TRUE(failures_.empty()) << c.name;
        EXPECT_TRUE(shuttle.heldElsewhere().empty()) << c.name;
    }
}

TEST_F(ShuttleThroughPortalTest, WithoutThePortalTheSessionTakesNoShortcuts) {
    // Switched on before the bus has answered whether there is a portal: the answer decides.
    ShuttleHotkeyManager& shuttle = manager();
    shuttle.enable();
    ASSERT_TRUE(logged(1));
    // Comparing the whole log shows that nothing was written while the answer was still open.
    EXPECT_EQ(testing::logMessages(),
              Strings{"shuttle: enabled, but this session takes no global shortcuts (no desktop "
                      "portal runs in this session)"});
    EXPECT_FALSE(shuttle.shortcutsAvailable());
    // No value at all, unlike a failed binding: there is no desktop here that could be asked.
    EXPECT_EQ(shuttle.desktopBinding(), std::nullopt);
    EXPECT_GE(changes_, 2);
    EXPECT_TRUE(failures_.empty());
    // The route is known by now, so the line comes without pumping. It leaves out the reason in
    // parentheses, which was given the first time.
    shuttle.disable();
    shuttle.enable();
    EXPECT_EQ(testing::logMessages().back(), "shuttle: enabled, but this session takes no global shortcuts");
}

// The agent itself, started in a session marked as Wayland whose bus has the desktop's portal (a
// program of its own): at launch the shuttle is bound through the portal, and the portal's presses
// reach the shuttle's actions.
class AgentInAWaylandSession : public testing::GuiTest {
protected:
    // The peer is a client of the bus, so it is ended before the daemon. If a test failed before
    // starting it, there is nothing to wait for.
    void TearDown() override {
        if (peer_.state() != QProcess::NotRunning) {
            // It ends when its input does.
            peer_.closeWriteChannel();
            if (!peer_.waitForFinished(testing::endCeiling.count())) {
                ADD_FAILURE() << "the portal peer did not end within " << testing::endCeiling.count() / 1000
                              << " s of its input's end; killed";
                peer_.kill();
                peer_.waitForFinished(testing::endCeiling.count());
            }
        }
        daemon_.reset();
        GuiTest::TearDown();
    }

    std::optional<testing::SessionBusDaemon> daemon_;
    QProcess peer_;
};

TEST_F(AgentInAWaylandSession, BindsTheShuttleThroughTheDesktopPortalAtLaunch) {
    daemon_.emplace(root());
    ASSERT_FALSE(daemon_->address().empty()) << "dbus-daemon did not start";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(daemon_->address()));
    peer_.setProcessEnvironment(environment);
    // The shelf's trigger differs from the default Ctrl+Alt+A, so finding Meta+Space in the
    // agent's log shows that the keys were read from the portal's answer.
    peer_.start(VELTRIP_PORTAL_PEER, {"--trigger", "shelf=Meta+Space"});
    // The agent looks for the portal at launch, so it must not start until the peer says it is
    // ready.
    ASSERT_TRUE(testing::pumpUntil([this] { return peer_.canReadLine(); }));
    ASSERT_EQ(peer_.readLine().trimmed(), "ready");

    Preferences::setKeyboardShuttleEnabled(true);
    const std::map<std::string, std::string> session{{"WAYLAND_DISPLAY", "wayland-veltrip-test"},
                                                     {"DBUS_SESSION_BUS_ADDRESS", daemon_->address()}};
    // An empty optional marks a variable that was not set, which is restored by unsetting it
    // rather than by making it empty. The old value is copied because setenv may invalidate the
    // pointer getenv returned.
    std::map<std::string, std::optional<std::string>> before;
    for (const auto& [name, value] : session) {
        const char* old = std::getenv(name.c_str());
        before[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Constructed while the session's variables are set, so the agent starts with them; they are
    // put back right after to keep the rest of the test process out of that session.
    std::optional<testing::AppProcess> agent(std::in_place);
    for (const auto& [name, value] : before) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    EXPECT_TRUE(testing::waitForLog("shuttle: enabled (3 of 3 hotkeys bound by the desktop: "
                                    "stage=Ctrl+Alt+S, drop=Ctrl+Alt+D, shelf=Meta+Space)"));
    // An ASSERT inside a lambda leaves only the lambda. A failed write is recorded and the test
    // goes on to its next expectation.
    const auto press = [this](const char* id) {
        peer_.write(QByteArray("press ") + id + "\n");
        ASSERT_TRUE(peer_.waitForBytesWritten(testing::eventCeilingMilliseconds));
    };
    press("stage");
    // The action cannot succeed here, but its refusal names the shortcut, which is proof enough
    // that the press arrived.
    EXPECT_TRUE(
        testing::waitForLog("shuttle: Ctrl+Alt+S not available: the file manager draws its windows through "
                            "Wayland, where X11 cannot see them"));
    press("shelf");
    EXPECT_TRUE(testing::waitForLog("the Shelf floats on its own"));
    EXPECT_EQ(testing::countInLog("RegisterEventHotKey"), 0);
    agent.reset();
}

} // namespace
} // namespace veltrip
