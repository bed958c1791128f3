// The Shelf beside Thunar maximized on a screen without a panel, on a real X11 desktop the test
// starts itself (Xvfb, openbox, a session bus of its own that starts Thunar). The window fills the
// screen as the desktop does; its type says it is a window, and the Shelf follows it.
#include "AppOnDesktopTest.h"
#include "AppProcess.h"
#include "InternAtom.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace veltrip {
namespace {

class ShelfBesideAMaximizedWindowTest : public testing::AppOnDesktopTest {
protected:
    // Asks the window manager to maximize the window, as its title bar's button does.
    void maximize(FinderHost::WindowID window) {
        changeState(window, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    }
    // Asks the window manager to show the window full screen, as the file manager's F11 does.
    void makeFullScreen(FinderHost::WindowID window) { changeState(window, {"_NET_WM_STATE_FULLSCREEN"}); }
    // The desktop's windows bottom to top, as the window manager stacks them.
    std::vector<xcb_window_t> stacking() {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> xcb(
            xcb_connect(desktop_->display().c_str(), nullptr), &xcb_disconnect);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb.get())).data->root;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                xcb.get(),
                xcb_get_property(xcb.get(), 0, root,
                                 testing::internAtom(xcb.get(), "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW,
                                 0, 1024),
                nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        return {windows, windows + xcb_get_property_value_length(reply.get()) / 4};
    }
    // `above` is stacked higher than `below`.
    bool stackedAbove(xcb_window_t above, xcb_window_t below) {
        const auto order = stacking();
        const auto upper = std::find(order.begin(), order.end(), above);
        const auto lower = std::find(order.begin(), order.end(), below);
        return upper != order.end() && lower != order.end() && upper > lower;
    }
    // The app on a 1600 × 1000 screen without a panel, Thunar showing folder A; its window.
    std::optional<FinderHost::WindowID> startThunarShowingAFolder() {
        std::filesystem::create_directories(path("A"));
        writeFile(path("staged.txt"), "staged");
        startApp({.screens = {"1600x1000x24"}}, testing::XDesktop::FileManager::thunar);
        showFolder(path("A"));
        std::optional<FinderHost::WindowID> window;
        testing::pumpUntil([&] {
            window = shelf().finderWindowLocator().focusedFinderAXWindow();
            return window.has_value();
        });
        return window;
    }
    void changeState(FinderHost::WindowID window, const std::vector<const char*>& states, bool add = true) {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> xcb(
            xcb_connect(desktop_->display().c_str(), nullptr), &xcb_disconnect);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb.get())).data->root;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = testing::internAtom(xcb.get(), "_NET_WM_STATE");
        event.data.data32[0] = add ? 1 : 0;
        event.data.data32[1] = testing::internAtom(xcb.get(), states.at(0));
        event.data.data32[2] = states.size() > 1 ? testing::internAtom(xcb.get(), states.at(1)) : 0;
        event.data.data32[3] = 1; // from an application
        xcb_send_event(xcb.get(), 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        std::free(xcb_get_input_focus_reply(xcb.get(), xcb_get_input_focus(xcb.get()), nullptr));
    }
};

TEST_F(ShelfBesideAMaximizedWindowTest, TheShelfStaysDockedInsideTheWindowsEdge) {
    const auto window = startThunarShowingAFolder();
    ASSERT_TRUE(window) << "Thunar showed no window";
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

// A full-screen window sits in a layer above every window that is only kept above: the Shelf
// docked at its edge stays stacked above it, full screen from a normal window and from a
// maximized one.
TEST_F(ShelfBesideAMaximizedWindowTest, AFullScreenWindowKeepsTheDockedShelfAboveIt) {
    const auto window = startThunarShowingAFolder();
    ASSERT_TRUE(window) << "Thunar showed no window";
    delegate_->process(VTCommand(VTCommand::Verb::addToShelf, {path("staged.txt")}, std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, "CMD", Date::now()));
    ASSERT_TRUE(testing::pumpUntil([&] { return shelf().panel().isVisible(); }));
    auto* panelWidget = dynamic_cast<QWidget*>(&shelf().panel());
    ASSERT_NE(panelWidget, nullptr);
    const auto shelfWindow = static_cast<xcb_window_t>(panelWidget->winId());

    for (const char* from : {"normal", "maximized"}) {
        SCOPED_TRACE(from);
        if (std::string(from) == "maximized") {
            changeState(*window, {"_NET_WM_STATE_FULLSCREEN"}, false);
            ASSERT_TRUE(testing::pumpUntil([&] { return host_->isFullScreen(*window) == false; }));
            maximize(*window);
            ASSERT_TRUE(testing::pumpUntil([&] {
                return host_->frame(*window) == Rect{0, 0, 1600, 1000};
            })) << "openbox did not maximize Thunar";
        }
        makeFullScreen(*window);
        ASSERT_TRUE(testing::pumpUntil([&] { return host_->isFullScreen(*window) == true; }))
            << "openbox did not show Thunar full screen";
        // The re-checks keep it there.
        shelf().showShelf(std::nullopt, false);
        EXPECT_TRUE(testing::pumpUntil([&] {
            return shelf().panel().isVisible() && stackedAbove(shelfWindow, *window);
        })) << "the Shelf is stacked below the full-screen window";
        const Rect frame = shelf().panel().frame();
        EXPECT_EQ(frame.maxX(), 1600);
    }
}

} // namespace
} // namespace veltrip
