// The Shelf beside Thunar maximized on a screen without a panel, on a real X11 desktop the test
// starts itself (Xvfb, openbox, a session bus of its own that starts Thunar). The window fills the
// screen as the desktop does; its type says it is a window, and the Shelf follows it.
#include "AppOnDesktopTest.h"
#include "AppProcess.h"
#include "InternAtom.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace veltrip {
namespace {

class ShelfBesideAMaximizedWindowTest : public testing::AppOnDesktopTest {
protected:
    // Asks the window manager to maximize the window, as its title bar's button does.
    void maximize(FinderHost::WindowID window) {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> xcb(
            xcb_connect(desktop_->display().c_str(), nullptr), &xcb_disconnect);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb.get())).data->root;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = testing::internAtom(xcb.get(), "_NET_WM_STATE");
        event.data.data32[0] = 1; // add
        event.data.data32[1] = testing::internAtom(xcb.get(), "_NET_WM_STATE_MAXIMIZED_VERT");
        event.data.data32[2] = testing::internAtom(xcb.get(), "_NET_WM_STATE_MAXIMIZED_HORZ");
        event.data.data32[3] = 1; // from an application
        xcb_send_event(xcb.get(), 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        std::free(xcb_get_input_focus_reply(xcb.get(), xcb_get_input_focus(xcb.get()), nullptr));
    }
};

TEST_F(ShelfBesideAMaximizedWindowTest, TheShelfStaysDockedInsideTheWindowsEdge) {
    std::filesystem::create_directories(path("A"));
    writeFile(path("staged.txt"), "staged");
    startApp({.screens = {"1600x1000x24"}}, testing::XDesktop::FileManager::thunar);
    showFolder(path("A"));
    std::optional<FinderHost::WindowID> window;
    ASSERT_TRUE(testing::pumpUntil([&] {
        window = shelf().finderWindowLocator().focusedFinderAXWindow();
        return window.has_value();
    })) << "Thunar showed no window";
    maximize(*window);
    ASSERT_TRUE(testing::pumpUntil([&] {
        return host_->frame(*window) == Rect{0, 0, 1600, 1000};
    })) << "openbox did not maximize Thunar";

    delegate_->process(VTCommand(VTCommand::Verb::addToShelf, {path("staged.txt")}, std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, "CMD", Date::now()));
    // A right-hand pane has no room beside the window: it lies over the window's right edge, its top
    // level with the window's.
    const auto docked = [&] {
        const Rect frame = shelf().panel().frame();
        return shelf().panel().isVisible() && frame.x == 1600 - ShelfDockGeometry::rightCardWidth &&
               frame.maxY() == 1000;
    };
    ASSERT_TRUE(testing::pumpUntil(docked)) << "the Shelf is not docked at the window's edge";
    EXPECT_EQ(shelf().finderWindowLocator().lastFrameSource(), "ax");
    EXPECT_EQ(testing::countInLog("ignoring Finder desktop frame"), 0);
    EXPECT_EQ(testing::countInLog("Shelf waits for Finder to come back"), 0);

    // Following the window on: the next look at it keeps the Shelf where it is.
    shelf().showShelf(std::nullopt, false);
    ASSERT_TRUE(testing::pumpUntil(docked));
    EXPECT_EQ(shelf().finderWindowLocator().lastFrameSource(), "ax");
    EXPECT_EQ(testing::countInLog("Shelf waits for Finder to come back"), 0);
}

} // namespace
} // namespace veltrip
