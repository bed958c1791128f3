// The window-manager check against a real X server (Xvfb) and a real window manager (openbox).
#include "EventCeiling.h"
#include "XDesktop.h"

#include "VeltripDesktop/WindowManagerCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

namespace veltrip {
namespace {

using namespace std::chrono_literals;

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
        while (std::chrono::steady_clock::now() < deadline) {
            if (WindowManagerCheck::followsWindows(desktop_->display()) == expected)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::optional<testing::XDesktop> desktop_;
    pid_t openbox_ = -1;
};

TEST_F(WindowManagerCheckTest, FollowsWindowsOnlyWhileAWindowManagerRuns) {
    EXPECT_FALSE(WindowManagerCheck::followsWindows(desktop_->display()));
    startOpenbox();
    EXPECT_TRUE(becomes(true));
    // Its properties stay on the root window when it ends; its check window does not.
    desktop_->end(openbox_);
    EXPECT_TRUE(becomes(false));
    EXPECT_FALSE(WindowManagerCheck::followsWindows(":9999"));
}

TEST_F(WindowManagerCheckTest, ADisplayThatStopsAnsweringIsGivenUpOn) {
    startOpenbox();
    ASSERT_TRUE(becomes(true));
    ::kill(desktop_->serverProcess(), SIGSTOP);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(WindowManagerCheck::followsWindows(desktop_->display(), 300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    ::kill(desktop_->serverProcess(), SIGCONT);
}

} // namespace
} // namespace veltrip
