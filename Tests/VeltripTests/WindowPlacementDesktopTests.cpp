// Where the app's windows open on a real X11 desktop the test starts itself (Xvfb and openbox on a
// 1600 × 1000 screen): the window manager places what the app does not, and draws a title bar the
// app learns of only once the window is framed.
#include "EventPump.h"
#include "TempHome.h"
#include "XDesktop.h"

#include "Veltrip/Destinations/DestinationManagerWindowController.h"
#include "Veltrip/PanelWindow.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>

namespace veltrip {
namespace {

class WindowPlacementDesktopTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        desktop_ =
            std::make_unique<testing::XDesktop>(testing::XDesktop::Options{.screens = {"1600x1000x24"}});
        ASSERT_TRUE(desktop_->ready())
            << "Xvfb or openbox did not start (scripts/install-deps installs them)";
        // Qt's X11 platform talks to the session bus; a bus of the desktop's own keeps it off the real one.
        ASSERT_TRUE(desktop_->startSessionBus()) << "dbus-daemon did not start";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        application_.reset();
        desktop_.reset();
        TempHome::TearDown();
    }

    // The window's frame as the server has it: Qt learns of the frame in steps (the reparenting, the
    // frame's extents, the frame's place), and in between its own idea of it can be a frame the
    // server never had.
    std::optional<QRect> frameOnScreen(const QWidget& window) {
        const auto frame = desktop_->frameOf(static_cast<std::uint32_t>(window.winId()));
        if (!frame)
            return std::nullopt;
        return QRect(frame->x, frame->y, frame->width, frame->height);
    }
    bool framedInside(const QWidget& window) {
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        const auto frame = frameOnScreen(window);
        return window.isVisible() && frame && visible.contains(*frame);
    }
    std::string described(const QWidget& window) {
        const auto frame = frameOnScreen(window);
        if (!frame)
            return "not framed";
        return fmt::format("framed at {},{} {}x{}", frame->x(), frame->y(), frame->width(), frame->height());
    }

    std::unique_ptr<testing::XDesktop> desktop_;
    std::unique_ptr<QApplication> application_;

private:
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
};

TEST_F(WindowPlacementDesktopTest, TheDestinationsWindowOpensWhollyOnTheScreen) {
    DestinationManagerWindowController destinations([](auto done) { done(CurrentFinderFolder::noFolder()); });
    PanelWindow& window = *destinations.window();
    // Where the window manager once put it: its bottom and its status line below the screen.
    window.resize(722, 360);
    window.move(878, 655);
    destinations.showWindow();
    EXPECT_TRUE(testing::pumpUntil([&] { return framedInside(window); }, 60000)) << described(window);
    EXPECT_EQ(window.size(), QSize(722, 360));
}

TEST_F(WindowPlacementDesktopTest, AWindowNeverPlacedOpensCentredAndOneTallerThanTheScreenIsCutToIt) {
    PanelWindow centred;
    centred.setWindowTitle("Centred");
    centred.resize(500, 300);
    centred.orderFrontRegardless();
    ASSERT_TRUE(testing::pumpUntil([&] { return framedInside(centred); }, 60000)) << described(centred);
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(frameOnScreen(centred)->center().x() - visible.center().x()), 1) << described(centred);

    PanelWindow tall;
    tall.setWindowTitle("Tall");
    tall.resize(700, 1100);
    tall.orderFrontRegardless();
    EXPECT_TRUE(testing::pumpUntil([&] { return framedInside(tall); }, 60000)) << described(tall);
}

} // namespace
} // namespace veltrip
