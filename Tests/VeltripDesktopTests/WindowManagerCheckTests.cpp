// The window-manager check against a real X server (Xvfb) and a real window manager (openbox).
#include "EventCeiling.h"
#include "InternAtom.h"
#include "XDesktop.h"

#include "VeltripDesktop/WindowManagerCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>
#include <xcb/xcb.h>

namespace veltrip {
namespace {

using namespace std::chrono_literals;

// Each test has an X server to itself, started without a window manager, so the test decides when
// one appears.
class WindowManagerCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_.emplace(testing::XDesktop::Options{.screens = {"640x480x24"}, .windowManager = false});
        ASSERT_TRUE(desktop_->ready()) << "Xvfb did not start (scripts/install-deps installs it)";
    }
    void TearDown() override { desktop_.reset(); }

    void startOpenbox() { openbox_ = desktop_->run({"openbox", "--sm-disable"}); }

    // The window manager takes a moment to claim the screen; asked until it answers.
    bool becomes(bool expected) {
        const auto deadline = std::chrono::steady_clock::now() + testing::eventCeiling;
        // This returns at the first matching answer, so waiting for false proves a change only
        // after true has been seen. An answer that never matches ends in false at the deadline.
        while (std::chrono::steady_clock::now() < deadline) {
            if (WindowManagerCheck::followsWindows(desktop_->display()) == expected)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::optional<testing::XDesktop> desktop_;
    // Stays -1 until startOpenbox() runs; the process to end later.
    pid_t openbox_ = -1;
};

TEST_F(WindowManagerCheckTest, FollowsWindowsOnlyWhileAWindowManagerRuns) {
    EXPECT_FALSE(WindowManagerCheck::followsWindows(desktop_->display()));
    startOpenbox();
    EXPECT_TRUE(becomes(true));
    // Its properties stay on the root window when it ends; its check window does not.
    desktop_->end(openbox_);
    EXPECT_TRUE(becomes(false));
    // With no server to connect to, the answer is a plain false, the same as for a display without
    // a window manager.
    EXPECT_FALSE(WindowManagerCheck::followsWindows(":9999"));
}

TEST_F(WindowManagerCheckTest, ADisplayThatStopsAnsweringIsGivenUpOn) {
    startOpenbox();
    // Seen to be true first, so that the false below comes from the server's silence and not from
    // openbox still starting.
    ASSERT_TRUE(becomes(true));
    ::kill(desktop_->serverProcess(), SIGSTOP);
    const auto started = std::chrono::steady_clock::now();
    // A stopped process keeps its sockets open, so no disconnect ends the wait; only the 300ms
    // limit can. The 2s bound below leaves room for a slow machine.
    EXPECT_FALSE(WindowManagerCheck::followsWindows(desktop_->display(), 300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    ::kill(desktop_->serverProcess(), SIGCONT);
}

// Plays a window manager that announces itself by name and lists only `supported` in _NET_SUPPORTED.
void announceWindowManager(const std::string& display, const std::string& name,
                           const std::vector<std::string>& supported) {
    xcb_connection_t* xcb = xcb_connect(display.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    const auto atom = [&](const std::string& atomName) { return testing::internAtom(xcb, atomName); };
    const xcb_window_t check = xcb_generate_id(xcb);
    // An input-only window shows nothing and needs no mapping; it exists to carry properties.
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, check, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // The root names the check window and the check window names itself. A client that follows the
    // root's property can thus tell a living window manager from a leftover value.
    for (const xcb_window_t window : {root, check})
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, atom("_NET_SUPPORTING_WM_CHECK"),
                            XCB_ATOM_WINDOW, 32, 1, &check);
    // In format 8 the length counts bytes, here those of the name.
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        static_cast<uint32_t>(name.size()), name.data());
    std::vector<xcb_atom_t> atoms;
    for (const auto& each : supported)
        atoms.push_back(atom(each));
    // In format 32 the length counts atoms, not bytes: one name in the list gives 1.
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    // The check window lives as long as the connection: kept open for the rest of the test.
    xcb_set_close_down_mode(xcb, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // Disconnecting sends nothing that is still queued.
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    xcb_disconnect(xcb);
}

TEST_F(WindowManagerCheckTest, DescribesTheWindowManagerAndWhatTheShelfMisses) {
    auto report = WindowManagerCheck::describe(":9999");
    EXPECT_FALSE(report.displayAnswered);

    report = WindowManagerCheck::describe(desktop_->display());
    EXPECT_TRUE(report.displayAnswered);
    // The display answered, so the missing name means that no window manager runs, unlike the
    // unreachable display above.
    EXPECT_EQ(report.windowManager, std::nullopt);
    EXPECT_FALSE(report.followsWindows());

    announceWindowManager(desktop_->display(), "Bare", {"_NET_ACTIVE_WINDOW"});
    report = WindowManagerCheck::describe(desktop_->display());
    EXPECT_EQ(report.windowManager, "Bare");
    // One of the needed properties is listed and the other is not, so only the absent one is
    // reported. Having a name is not enough to count as following windows.
    EXPECT_EQ(report.missing, std::vector<std::string>{"_NET_CLIENT_LIST_STACKING"});
    EXPECT_FALSE(report.followsWindows());

    // The announcement above only set properties and never took control of the root window, so
    // openbox can still start and write its own values over them.
    startOpenbox();
    ASSERT_TRUE(becomes(true));
    report = WindowManagerCheck::describe(desktop_->display());
    // The name now comes from openbox's own check window, although the earlier one still exists.
    EXPECT_EQ(report.windowManager, "Openbox");
    EXPECT_TRUE(report.missing.empty());
}

} // namespace
} // namespace veltrip
