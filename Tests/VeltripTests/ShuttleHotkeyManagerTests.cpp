// The shuttle's shortcuts on a real X server: grabbed through the app's own display connection,
// pressed through XTest, and fought over with a second client.
#include "AppProcess.h"
#include "EventCeiling.h"
#include "EventPump.h"
#include "GuiTest.h"
#include "XDesktop.h"

#include "Veltrip/Shuttle/ShuttleHotkeyManager.h"

#include "VeltripCore/Channel/VTLog.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace veltrip {
namespace {

using Strings = std::vector<std::string>;

constexpr xcb_keysym_t controlL = 0xffe3, altL = 0xffe9, numLock = 0xff7f, capsLock = 0xffe5;

// Another program on the same display.
class OtherClient {
public:
    explicit OtherClient(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        symbols_ = xcb_key_symbols_alloc(connection_);
    }
    ~OtherClient() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    // Control+Alt (Mod1) and the letter, exactly those modifiers; answers the X error code, 0 when held.
    int grab(char letter) {
        auto cookie = xcb_grab_key_checked(connection_, 1, root_, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                           keycode(static_cast<xcb_keysym_t>(letter)), XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
        const int code = error != nullptr ? error->error_code : 0;
        std::free(error);
        return code;
    }

    void key(xcb_keysym_t keysym, bool press) {
        xcb_test_fake_input(connection_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Control+Alt+letter as a person types it.
    void chord(char letter) {
        key(controlL, true);
        key(altL, true);
        key(static_cast<xcb_keysym_t>(letter), true);
        key(static_cast<xcb_keysym_t>(letter), false);
        key(altL, false);
        key(controlL, false);
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_key_symbols_t* symbols_ = nullptr;
};

class ShuttleHotkeyManagerTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        desktop_.emplace(testing::XDesktop::Options{.windowManager = false});
        ASSERT_TRUE(desktop_->ready()) << "Xvfb did not start (scripts/install-deps installs it)";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_.emplace();
        hotkeys_ = GlobalHotkeys::forApplication();
        other_.emplace(desktop_->display());
    }
    void TearDown() override {
        manager_.reset();
        hotkeys_.reset();
        other_.reset();
        application_.reset();
        TempHome::TearDown();
    }

    ShuttleHotkeyManager& manager() {
        if (!manager_)
            manager_.emplace(
                *hotkeys_, [this] { actions_.push_back("stage"); }, [this] { actions_.push_back("drop"); },
                [this] { actions_.push_back("shelf"); },
                [this](const std::string& failed) { failures_.push_back(failed); });
        return *manager_;
    }

    // Runs the app's event loop until `done`.
    bool pumpUntil(const std::function<bool()>& done) {
        return testing::pumpUntil(done, testing::eventCeilingMilliseconds);
    }

    std::optional<testing::XDesktop> desktop_;
    std::optional<testing::QtTestApp> application_;
    std::unique_ptr<GlobalHotkeys> hotkeys_;
    std::optional<OtherClient> other_;
    std::optional<ShuttleHotkeyManager> manager_;
    Strings actions_;
    Strings failures_;
};

TEST_F(ShuttleHotkeyManagerTest, PressesRunTheirActionsWithTheLocksOnAndOnlyWhileEnabled) {
    manager().setEnabled(true);
    manager().setEnabled(true);
    EXPECT_EQ(testing::logMessages(), Strings{"shuttle: enabled (3 hotkeys registered)"});
    EXPECT_TRUE(failures_.empty());

    other_->chord('d');
    other_->key(numLock, true);
    other_->key(numLock, false);
    other_->chord('s');
    other_->key(capsLock, true);
    other_->key(capsLock, false);
    other_->chord('a');
    // Control+Alt+X is not ours.
    other_->chord('x');
    ASSERT_TRUE(pumpUntil([&] { return actions_.size() == 3; }));
    EXPECT_EQ(actions_, (Strings{"drop", "stage", "shelf"}));

    // Held by the app, the keys are refused to everyone else; once disabled, they are free.
    EXPECT_EQ(other_->grab('s'), GlobalHotkeys::badAccess);
    manager().setEnabled(false);
    manager().setEnabled(false);
    EXPECT_EQ(testing::logMessages().back(), "shuttle: disabled");
    EXPECT_EQ(testing::logMessages().size(), 2u);
    EXPECT_EQ(other_->grab('s'), 0);
}

TEST_F(ShuttleHotkeyManagerTest, AShortcutAnotherClientHoldsIsReportedAndTheOthersStillWork) {
    ASSERT_EQ(other_->grab('d'), 0);
    manager().enable();
    EXPECT_EQ(testing::logMessages(), (Strings{"shuttle: RegisterEventHotKey failed id=2 status=10",
                                               "shuttle: enabled (2 hotkeys registered)"}));
    EXPECT_EQ(failures_, Strings{"Ctrl+Alt+D"});
    EXPECT_EQ(manager().heldElsewhere(), std::vector<ShuttleHotkeys::Hotkey>{ShuttleHotkeys::drop});

    other_->chord('a');
    other_->chord('s');
    ASSERT_TRUE(pumpUntil([&] { return actions_.size() == 2; }));
    EXPECT_EQ(actions_, (Strings{"shelf", "stage"}));

    // Switched off, the shuttle holds nothing, so nothing is held against it either; the next
    // switch on tries every key again.
    manager().disable();
    EXPECT_TRUE(manager().heldElsewhere().empty());
    manager().enable();
    EXPECT_EQ(manager().heldElsewhere(), std::vector<ShuttleHotkeys::Hotkey>{ShuttleHotkeys::drop});
}

// In a Wayland session keys grabbed on X11 would fire only while an X11 window has the focus: the
// shuttle takes none, says so once, and blames no other program.
TEST_F(ShuttleHotkeyManagerTest, AWaylandSessionTakesNoShortcutsAndBlamesNoOtherProgram) {
    // A session bus of the desktop's own, which offers no shortcuts portal.
    ASSERT_TRUE(desktop_->startSessionBus());
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    hotkeys_ = GlobalHotkeys::forApplication();
    ::unsetenv("WAYLAND_DISPLAY");
    // Whether the session's desktop binds shortcuts itself is asked without waiting.
    ASSERT_TRUE(pumpUntil([&] { return hotkeys_->route() != GlobalHotkeys::Route::checking; }));
    EXPECT_FALSE(manager().shortcutsAvailable());
    manager().enable();
    EXPECT_EQ(testing::logMessages(),
              Strings{"shuttle: enabled, but this session takes no global shortcuts"});
    EXPECT_TRUE(failures_.empty());
    EXPECT_TRUE(manager().heldElsewhere().empty());
    // The keys stay free for the desktop and every other program.
    EXPECT_EQ(other_->grab('s'), 0);
}

TEST_F(ShuttleHotkeyManagerTest, PressesOfAnotherSignatureAreLeftToOtherHandlers) {
    EXPECT_EQ(manager().handlePress({"XXks", 1}), GlobalHotkeys::eventNotHandled);
    EXPECT_EQ(manager().handlePress({"VTks", 9}), GlobalHotkeys::noErr);
    EXPECT_TRUE(actions_.empty());
    EXPECT_EQ(manager().handlePress({"VTks", 2}), GlobalHotkeys::noErr);
    EXPECT_EQ(actions_, Strings{"drop"});
}

} // namespace
} // namespace veltrip
