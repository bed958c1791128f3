// Global shortcuts through the desktop portal, on a bus of the test's own where the test plays the
// portal (and, for one check, a stranger on the same bus).
#include "EventCeiling.h"
#include "EventPump.h"
#include "FakeShortcutsPortal.h"
#include "SessionBusDaemon.h"
#include "TempHome.h"

#include "VeltripDesktop/PortalGlobalHotkeys.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace veltrip {
namespace {

using namespace std::chrono_literals;
using Binding = GlobalHotkeys::DesktopBinding;
using Outcome = Binding::Outcome;
using Portal = testing::FakeShortcutsPortal;
using Triggers = std::vector<std::pair<std::string, std::string>>;

// Short enough for the tests that wait them out, long enough for a loaded machine's bus.
constexpr PortalGlobalHotkeys::Bounds shortBounds{1500ms, 1500ms, 1500ms};

// All three shortcuts use modifiers 0x1800, which is expected back as CTRL+ALT, and the ids 1, 2
// and 3 are what presses_ records: a press of "drop" shows up there as 2. The expected trigger
// lists below keep this order too.
const std::vector<GlobalHotkeys::DesktopShortcut> shuttleShortcuts{
    {"stage", {"VTks", 1}, "S", 0x1800, "Stage it"},
    {"drop", {"VTks", 2}, "D", 0x1800, "Drop it"},
    {"shelf", {"VTks", 3}, "A", 0x1800, "Show it"},
};

// The code under test, the portal and the stranger each get their own connection to one private
// bus, so the bus sees three separate peers although all live in this process. The portal is built
// here but not started: each test sets what it offers and answers, then calls start() itself, or
// leaves it off to show a session without a portal.
class PortalGlobalHotkeysTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // The application comes before any connection, because replies and signals from the bus
        // are delivered through its event loop.
        application_ = std::make_unique<QCoreApplication>(argc_, argv_);
        daemon_ = std::make_unique<testing::SessionBusDaemon>(root());
        // A failed assertion here skips the test body, but gtest still runs TearDown, so TearDown
        // has to cope with members that were never filled.
        ASSERT_FALSE(daemon_->address().empty()) << "dbus-daemon did not start";
        const QString address = QString::fromStdString(daemon_->address());
        // Each connection is registered under its name, and that name is all that the other code
        // needs to reach it, as QDBusConnection("stranger") does later.
        for (const char* name : {"app", "portal", "stranger"})
            ASSERT_TRUE(QDBusConnection::connectToBus(address, name).isConnected()) << name;
        portal_ = std::make_unique<Portal>("portal");
    }
    void TearDown() override {
        // The hotkeys and the portal work on the named connections, so both go before the
        // connections are dropped. The daemon follows once no connection is left, and the
        // application goes last.
        hotkeys_.reset();
        portal_.reset();
        for (const char* name : {"app", "portal", "stranger"})
            QDBusConnection::disconnectFromBus(name);
        daemon_.reset();
        application_.reset();
        TempHome::TearDown();
    }

    // Returns at once, while the route is still being checked, which some tests depend on. A
    // further call replaces the object, so a reference from an earlier call must not be used after
    // it.
    PortalGlobalHotkeys& hotkeys(PortalGlobalHotkeys::Bounds bounds = shortBounds) {
        hotkeys_ = std::make_unique<PortalGlobalHotkeys>("app", bounds);
        // Only the numeric id is kept, in the order the handler is called, so the tests can
        // compare a whole sequence of presses.
        hotkeys_->installHandler([this](const GlobalHotkeys::HotkeyID& id) {
            presses_.push_back(id.id);
            return GlobalHotkeys::noErr;
        });
        return *hotkeys_;
    }
    // Like hotkeys(), but runs the event loop until the route is no longer "checking". Running out
    // of time is recorded as a failure and the object is still returned.
    PortalGlobalHotkeys& decided(PortalGlobalHotkeys::Bounds bounds = shortBounds) {
        PortalGlobalHotkeys& result = hotkeys(bounds);
        EXPECT_TRUE(testing::pumpUntil([&] { return result.route() != GlobalHotkeys::Route::checking; }));
        return result;
    }
    // Binds the shuttle's shortcuts and waits for the first answer.
    std::optional<Binding> bind(PortalGlobalHotkeys& hotkeys) {
        // Cleared so that the front entry is the answer to this call. The callback stays in use
        // after the first answer: changes and the end of the binding are appended, which is why
        // later tests wait for a size of 2.
        answers_.clear();
        hotkeys.bindThroughDesktop(shuttleShortcuts,
                                   [this](const Binding& binding) { answers_.push_back(binding); });
        // An answer may come only from a later turn of the event loop, even when the outcome is
        // already known, so callers need not expect their callback to run inside the call.
        EXPECT_TRUE(answers_.empty()) << "answered inside the call";
        testing::pumpUntil([this] { return !answers_.empty(); });
        // Without an answer in time the result is nullopt, which differs from any expected Binding
        // and so fails the comparison.
        return answers_.empty() ? std::nullopt : std::optional(answers_.front());
    }
    // Gives the bus time to carry a signal that must change nothing: a press sent after it is seen.
    void settle() {
        // Signals from one sender arrive in the order they were sent. Once the "shelf" press is
        // counted, whatever the portal sent before it has been handled too. Growth by exactly one
        // shows that neither the unknown name nor those earlier signals counted, and the probe's
        // own entry is then removed.
        const std::size_t before = presses_.size();
        portal_->press("probe-of-order");
        portal_->press("shelf", true);
        testing::pumpUntil([&] { return presses_.size() > before; });
        ASSERT_EQ(presses_.size(), before + 1);
        presses_.pop_back();
    }

    std::unique_ptr<Portal> portal_;
    std::unique_ptr<PortalGlobalHotkeys> hotkeys_;
    std::vector<std::uint32_t> presses_;
    std::vector<Binding> answers_;

private:
    // QCoreApplication keeps referring to argc and argv, so they are members declared before
    // application_ and outlive it. The name takes seven letters and a terminator, which fills the
    // 8 characters.
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
    std::unique_ptr<testing::SessionBusDaemon> daemon_;
};

TEST_F(PortalGlobalHotkeysTest, BindsEveryShortcutInOneRequestAndEachPressRunsOneAction) {
    ASSERT_TRUE(portal_->start());
    PortalGlobalHotkeys& portalHotkeys = decided();
    ASSERT_EQ(portalHotkeys.route(), GlobalHotkeys::Route::desktop);
    EXPECT_EQ(portal_->versionReads, 1);
    GlobalHotkeys::Ref ref = 0;
    // On the desktop route a single key can't be registered directly, so this path answers
    // "unavailable" and the shortcuts have to go through the request below.
    EXPECT_EQ(portalHotkeys.registerHotkey("S", 0x1800, {"VTks", 1}, ref), GlobalHotkeys::unavailable);

    EXPECT_EQ(bind(portalHotkeys),
              (Binding{Outcome::bound,
                       Triggers{{"stage", "Ctrl+Alt+S"}, {"drop", "Ctrl+Alt+D"}, {"shelf", "Ctrl+Alt+A"}},
                       {}}));
    EXPECT_EQ(portal_->sessionsCreated, 1);
    // In D-Bus notation: the session's object path, an array of shortcuts that each pair an id
    // with a map of properties, the parent window as a string, and a map of options.
    EXPECT_EQ(portal_->bindSignature, "oa(sa{sv})sa{sv}");
    EXPECT_EQ(portal_->bindSession, portal_->session);
    EXPECT_EQ(portal_->parentWindow, "");
    // The modifiers are written in capitals and the letter in lower case, so "S" with 0x1800 is
    // asked for as "CTRL+ALT+s".
    EXPECT_EQ(portal_->asked, (std::vector<Portal::Asked>{{"stage", "Stage it", "CTRL+ALT+s"},
                                                          {"drop", "Drop it", "CTRL+ALT+d"},
                                                          {"shelf", "Show it", "CTRL+ALT+a"}}));

    portal_->press("drop");
    ASSERT_TRUE(testing::pumpUntil([this] { return !presses_.empty(); }));
    EXPECT_EQ(presses_, std::vector<std::uint32_t>{2});

    // This portal reports releases: a held key that it repeats is still one press.
    portal_->press("shelf", false);
    // The first "shelf" activation adds a 3. The next two arrive with no release in between and
    // add nothing, and "stage" then adds a 1, so the list goes from {2} to {2, 3, 1}.
    portal_->press("shelf", false);
    portal_->press("shelf", true);
    portal_->press("stage");
    ASSERT_TRUE(testing::pumpUntil([this] { return presses_.size() >= 3; }));
    settle();
    EXPECT_EQ(presses_, (std::vector<std::uint32_t>{2, 3, 1}));

    // Not ours: another session of the portal, a shortcut never asked for, and a stranger on the
    // bus sending the portal's signal for this very session.
    portal_->press("stage", true, "/org/freedesktop/portal/desktop/session/1_99/other");
    portal_->press("unknown");
    QDBusMessage forged = QDBusMessage::createSignal(PortalGlobalHotkeys::objectPath,
                                                     PortalGlobalHotkeys::interface, "Activated");
    // The forged signal has the right path, interface, session and shortcut id. Only its sender
    // differs, so matching on the contents alone would let it through and add a 1.
    forged << QVariant::fromValue(QDBusObjectPath(portal_->session)) << QString("stage") << qulonglong(1)
           << QVariantMap{};
    QDBusConnection("stranger").send(forged);
    settle();
    EXPECT_EQ(presses_, (std::vector<std::uint32_t>{2, 3, 1}));

    // Given back: the session is closed with the portal, and presses in it no longer count once
    // another binding holds.
    const QString session = portal_->session;
    portalHotkeys.unbindThroughDesktop();
    ASSERT_TRUE(testing::pumpUntil([this] { return !portal_->sessionsClosed.empty(); }));
    EXPECT_EQ(portal_->sessionsClosed, std::vector<QString>{session});
    ASSERT_EQ(bind(portalHotkeys)->outcome, Outcome::bound);
    EXPECT_NE(portal_->session, session);
    // "stage" is bound again by now, so only the old session's path tells this press from a valid
    // one.
    portal_->press("stage", true, session);
    settle();
    EXPECT_EQ(presses_, (std::vector<std::uint32_t>{2, 3, 1}));
}

TEST_F(PortalGlobalHotkeysTest, APortalThatReportsNoReleasesHasEveryActivationCounted) {
    ASSERT_TRUE(portal_->start());
    PortalGlobalHotkeys& portalHotkeys = decided();
    ASSERT_EQ(bind(portalHotkeys)->outcome, Outcome::bound);
    // With no release reported, a repeat can't be told from a new press. Each activation has to
    // count, or the shortcut would go dead after its first use.
    for (int press = 0; press < 3; ++press)
        portal_->press("shelf", false);
    ASSERT_TRUE(testing::pumpUntil([this] { return presses_.size() == 3; }));
    EXPECT_EQ(presses_, (std::vector<std::uint32_t>{3, 3, 3}));
}

TEST_F(PortalGlobalHotkeysTest, WhatTheUserChoseIsWhatIsBoundAndLaterChangesAreAnswered) {
    // Two different cases: "drop" is accepted without a key and stays in the answer with an empty
    // trigger, while "shelf" is left out and doesn't appear in the answer at all.
    portal_->chosenTriggers = {{"stage", "Meta+Shift+S"}, {"drop", ""}};
    portal_->leftOut = {"shelf"};
    ASSERT_TRUE(portal_->start());
    PortalGlobalHotkeys& portalHotkeys = decided();
    EXPECT_EQ(bind(portalHotkeys),
              (Binding{Outcome::bound, Triggers{{"stage", "Meta+Shift+S"}, {"drop", ""}}, {}}));

    portal_->leftOut.clear();
    portal_->changeTriggers({{"drop", "Ctrl+F9"}});
    ASSERT_TRUE(testing::pumpUntil([this] { return answers_.size() == 2; }));
    // A change is answered with the full list, not just the part that changed. "drop" has its new
    // key, "shelf" is back, and "stage" is at Ctrl+Alt+S again because the new set names only
    // "drop".
    EXPECT_EQ(answers_.back(),
              (Binding{Outcome::bound,
                       Triggers{{"stage", "Ctrl+Alt+S"}, {"drop", "Ctrl+F9"}, {"shelf", "Ctrl+Alt+A"}},
                       {}}));
}

TEST_F(PortalGlobalHotkeysTest, ARefusalOrAnEndedRequestIsAnsweredAsSuchAndLeavesNoSessionOpen) {
    struct Case {
        std::string name;
        Portal::Answer session;
        Portal::Answer bind;
        Binding expected;
        // A session exists to be closed only if creating it succeeded. When the bind step is then
        // refused or ended, the app has to close that session itself.
        bool sessionLeftToClose;
    };
    const Case cases[] = {
        {"sessionCancelled",
         Portal::Answer::cancelled,
         Portal::Answer::success,
         {Outcome::refused, {}, {}},
         false},
        {"bindCancelled",
         Portal::Answer::success,
         Portal::Answer::cancelled,
         {Outcome::refused, {}, {}},
         true},
        {"sessionEnded",
         Portal::Answer::ended,
         Portal::Answer::success,
         {Outcome::failed, {}, "it ended the request"},
         false},
        {"bindEnded",
         Portal::Answer::success,
         Portal::Answer::ended,
         {Outcome::failed, {}, "it ended the request"},
         true},
    };
    ASSERT_TRUE(portal_->start());
    PortalGlobalHotkeys& portalHotkeys = decided();
    // One object goes through all the cases, so a refused or failed binding must leave it able to
    // bind again.
    for (const auto& c : cases) {
        portal_->sessionAnswer = c.session;
        portal_->bindAnswer = c.bind;
        portal_->sessionsClosed.clear();
        EXPECT_EQ(bind(portalHotkeys), c.expected) << c.name;
        const std::size_t closed = c.sessionLeftToClose ? 1 : 0;
        // The call that closes the session can reach the portal after the answer reached the app,
        // so the loop runs until it shows up.
        testing::pumpUntil([&] { return portal_->sessionsClosed.size() == closed; });
        EXPECT_EQ(portal_->sessionsClosed.size(), closed) << c.name;
    }
}

TEST_F(PortalGlobalHotkeysTest, WithoutThePortalsShortcutsThereIsNoRoute) {
    struct Case {
        std::string name;
        bool portalRuns;
        Portal::Offer offer;
        std::string reason;
    };
    const Case cases[] = {
        {"noPortal", false, Portal::Offer::version, "no desktop portal runs in this session"},
        {"noInterface", true, Portal::Offer::noInterface,
         "its portal offers no global shortcuts (org.freedesktop.DBus.Error.InvalidArgs)"},
    };
    for (const auto& c : cases) {
        portal_->offer = c.offer;
        if (c.portalRuns) {
            ASSERT_TRUE(portal_->start());
        }
        // Asked to bind before the portal answered: the answer waits for it.
        PortalGlobalHotkeys& portalHotkeys = hotkeys();
        // The event loop hasn't run since construction, so no reply can have been handled yet.
        EXPECT_EQ(portalHotkeys.route(), GlobalHotkeys::Route::checking) << c.name;
        int decisions = 0;
        portalHotkeys.setRouteHandler([&decisions] { ++decisions; });
        EXPECT_EQ(bind(portalHotkeys), (Binding{Outcome::unavailable, {}, c.reason})) << c.name;
        EXPECT_EQ(portalHotkeys.route(), GlobalHotkeys::Route::none) << c.name;
        // The binding waits for the same decision that the route handler reports, and that
        // decision is announced once.
        EXPECT_EQ(decisions, 1) << c.name;
        // Asked again once it is known: the same answer, in a later turn.
        EXPECT_EQ(bind(portalHotkeys), (Binding{Outcome::unavailable, {}, c.reason})) << c.name;
        EXPECT_EQ(portal_->sessionsCreated, 0) << c.name;
    }
}

TEST_F(PortalGlobalHotkeysTest, APortalThatNeverAnswersHoldsUpNothingAndIsGivenUpWithinItsBounds) {
    struct Case {
        std::string name;
        Portal::Offer offer;
        Portal::Answer session;
        Portal::Answer bind;
        Binding expected;
        // Requests the app withdrew because their answer never came.
        std::size_t requestsClosed;
    };
    // A missing version reply means there is no route, so the outcome is "unavailable" and no
    // request exists to withdraw. Silence in a later step is a failed binding with one request to
    // close. The 1.5 s in each reason is the 1500ms from shortBounds.
    const Case cases[] = {
        {"versionUnanswered",
         Portal::Offer::silence,
         Portal::Answer::success,
         Portal::Answer::success,
         {Outcome::unavailable, {}, "its portal did not answer within 1.5 s"},
         0},
        {"sessionNoReply",
         Portal::Offer::version,
         Portal::Answer::noReply,
         Portal::Answer::success,
         {Outcome::failed, {}, "it did not answer within 1.5 s"},
         1},
        {"sessionNoResponse",
         Portal::Offer::version,
         Portal::Answer::noResponse,
         Portal::Answer::success,
         {Outcome::failed, {}, "it did not answer within 1.5 s"},
         1},
        {"bindNoResponse",
         Portal::Offer::version,
         Portal::Answer::success,
         Portal::Answer::noResponse,
         {Outcome::failed, {}, "it did not answer within 1.5 s"},
         1},
    };
    ASSERT_TRUE(portal_->start());
    for (const auto& c : cases) {
        portal_->offer = c.offer;
        portal_->sessionAnswer = c.session;
        portal_->bindAnswer = c.bind;
        portal_->requestsClosed.clear();
        const auto start = std::chrono::steady_clock::now();
        // Neither decided() nor bind() is used here, since both run the event loop and would hide
        // a call that blocks.
        PortalGlobalHotkeys& portalHotkeys = hotkeys();
        answers_.clear();
        portalHotkeys.bindThroughDesktop(shuttleShortcuts,
                                         [this](const Binding& b) { answers_.push_back(b); });
        // Neither the construction nor the request waited for the portal.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.name;
        ASSERT_TRUE(testing::pumpUntil([this] { return !answers_.empty(); })) << c.name;
        EXPECT_EQ(answers_.front(), c.expected) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << c.name;
        if (c.requestsClosed > 0) {
            EXPECT_TRUE(testing::pumpUntil([&] {
                return portal_->requestsClosed.size() == c.requestsClosed;
            })) << c.name;
        }
        // Giving up and withdrawing the request must not produce a second answer.
        EXPECT_EQ(answers_.size(), 1u) << c.name;
    }
}

TEST_F(PortalGlobalHotkeysTest, ASessionThePortalClosesOrAPortalThatStopsEndsTheBinding) {
    struct Case {
        std::string name;
        void (*end)(Portal&);
        std::string reason;
    };
    const Case cases[] = {
        {"sessionClosed", [](Portal& portal) { portal.closeSession(); }, "it closed the shortcuts' session"},
        {"portalStopped", [](Portal& portal) { portal.stop(); }, "its portal stopped"},
    };
    for (const auto& c : cases) {
        // Each round ends with stop(), so the portal is started afresh here. In the
        // "portalStopped" case stop() runs twice in a row.
        ASSERT_TRUE(portal_->start()) << c.name;
        PortalGlobalHotkeys& portalHotkeys = decided();
        ASSERT_EQ(bind(portalHotkeys)->outcome, Outcome::bound) << c.name;
        c.end(*portal_);
        // The first answer was "bound". The end of the binding arrives as a second one through the
        // same callback, with no triggers left in it.
        ASSERT_TRUE(testing::pumpUntil([this] { return answers_.size() == 2; })) << c.name;
        EXPECT_EQ(answers_.back(), (Binding{Outcome::failed, {}, c.reason})) << c.name;
        portal_->stop();
    }
}

// Needs no fixture, as the function only builds text, without a bus or an application. Between
// 0x1800 and 0x1A00 the extra 0x0200 adds SHIFT, written after CTRL and ALT, and with no modifiers
// the letter stands alone without a plus sign.
TEST(PortalGlobalHotkeys, PreferredTriggersAreWrittenAsThePortalReadsThem) {
    const struct {
        std::uint32_t modifiers;
        const char* letter;
        const char* expected;
    } cases[] = {
        {0x1800, "S", "CTRL+ALT+s"},
        {0x1A00, "d", "CTRL+ALT+SHIFT+d"},
        {0x0100, "A", "LOGO+a"},
        {0, "q", "q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortalGlobalHotkeys::preferredTrigger(c.modifiers, c.letter), c.expected) << c.expected;
}

} // namespace
} // namespace veltrip
