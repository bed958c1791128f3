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

#include <memory>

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

    // The window is framed (its title bar known), Qt knows where the window manager put it, and the
    // frame lies inside the screen's visible area. Qt learns of the framing in steps (the reparenting,
    // the frame's extents, the frame's place), and in between its geometry can show a window framed
    // at a place the server never had it.
    bool framedInside(const QWidget& window) {
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        return window.isVisible() && window.frameGeometry() != window.geometry() &&
               visible.contains(window.frameGeometry()) && whereTheServerHasIt(window);
    }
    bool whereTheServerHasIt(const QWidget& window) {
        const auto [x, y] = desktop_->toScreen(static_cast<std::uint32_t>(window.winId()), 0, 0);
        return window.geometry().topLeft() == QPoint(x, y);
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
    EXPECT_TRUE(testing::pumpUntil([&] { return framedInside(window); }, 60000))
        << "frame " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << ", at "
        << window.geometry().x() << "," << window.geometry().y() << " where the server has it at "
        << desktop_->toScreen(static_cast<std::uint32_t>(window.winId()), 0, 0).first << ","
        << desktop_->toScreen(static_cast<std::uint32_t>(window.winId()), 0, 0).second;
    EXPECT_EQ(window.size(), QSize(722, 360));
}

TEST_F(WindowPlacementDesktopTest, AWindowNeverPlacedOpensCentredAndOneTallerThanTheScreenIsCutToIt) {
    PanelWindow centred;
    centred.setWindowTitle("Centred");
    centred.resize(500, 300);
    centred.orderFrontRegardless();
    ASSERT_TRUE(testing::pumpUntil([&] { return framedInside(centred); }, 60000));
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(centred.frameGeometry().center().x() - visible.center().x()), 1);

    PanelWindow tall;
    tall.setWindowTitle("Tall");
    tall.resize(700, 1100);
    tall.orderFrontRegardless();
    EXPECT_TRUE(testing::pumpUntil([&] { return framedInside(tall); }, 60000))
        << "frame " << tall.frameGeometry().y() << " " << tall.frameGeometry().height();
}

} // namespace
} // namespace veltrip
