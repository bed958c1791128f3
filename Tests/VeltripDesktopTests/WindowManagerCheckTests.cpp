// The window-manager check against a real X server (Xvfb) and a real window manager (openbox).
#include "VeltripDesktop/WindowManagerCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltrip {
namespace {

using namespace std::chrono_literals;

class WindowManagerCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        xvfb_ = ::fork();
        if (xvfb_ == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     "640x480x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        while (::poll(&wait, 1, 20000) > 0) {
            char c;
            if (::read(ready[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(ready[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (scripts/install-deps installs it)";
        display_ = ":" + number;
    }

    void TearDown() override {
        stop(openbox_);
        if (xvfb_ > 0) {
            ::kill(xvfb_, SIGCONT);
            stop(xvfb_);
        }
    }

    void startOpenbox() {
        openbox_ = ::fork();
        if (openbox_ == 0) {
            ::setenv("DISPLAY", display_.c_str(), 1);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    static void stop(pid_t& pid) {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    // The window manager takes a moment to claim the screen; asked until it answers, for up to 20 s.
    bool becomes(bool expected) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (WindowManagerCheck::followsWindows(display_) == expected)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string display_;
    pid_t xvfb_ = -1;
    pid_t openbox_ = -1;
};

TEST_F(WindowManagerCheckTest, FollowsWindowsOnlyWhileAWindowManagerRuns) {
    EXPECT_FALSE(WindowManagerCheck::followsWindows(display_));
    startOpenbox();
    EXPECT_TRUE(becomes(true));
    // Its properties stay on the root window when it ends; its check window does not.
    stop(openbox_);
    EXPECT_TRUE(becomes(false));
    EXPECT_FALSE(WindowManagerCheck::followsWindows(":9999"));
}

TEST_F(WindowManagerCheckTest, ADisplayThatStopsAnsweringIsGivenUpOn) {
    startOpenbox();
    ASSERT_TRUE(becomes(true));
    ::kill(xvfb_, SIGSTOP);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(WindowManagerCheck::followsWindows(display_, 300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    ::kill(xvfb_, SIGCONT);
}

} // namespace
} // namespace veltrip
