// The X11 window server against a real X server (Xvfb) on which the test itself keeps the desktop
// properties a window manager would keep.
#include "EventCeiling.h"
#include "XDesktop.h"

#include "VeltripDesktop/X11WindowServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <poll.h>
#include <string>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace veltrip {
namespace {

// The value that _NET_WM_DESKTOP holds for a window shown on every desktop.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

// No window manager runs, so the desktop properties hold exactly what a test wrote. The test
// writes over xcb_ and the server under test reads over a connection of its own, which is why the
// helpers end with settle: without it the server could read the old state.
class X11WindowServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_.emplace(testing::XDesktop::Options{.screens = {"640x480x24"}, .windowManager = false});
        ASSERT_TRUE(desktop_->ready()) << "Xvfb did not start (scripts/install-deps installs it)";
        const std::string& display = desktop_->display();

        xcb_ = xcb_connect(display.c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(xcb_), 0);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data->root;
        // Looks up the atoms and the screen that the xcb_ewmh_ calls below rely on, so it has to
        // come before any of them.
        xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(xcb_, &ewmh_), nullptr);
        server_ = X11WindowServer::connect(display);
        ASSERT_NE(server_, nullptr);
    }

    void TearDown() override {
        server_.reset();
        if (xcb_ != nullptr) {
            // Releases what the EWMH setup allocated. It has to happen while the connection still
            // exists.
            xcb_ewmh_connection_wipe(&ewmh_);
            xcb_disconnect(xcb_);
        }
        desktop_.reset();
    }

    // Sets no desktop property: until placeOn is called, desktopOf gives nullopt for the window.
    xcb_window_t makeWindow(bool mapped) {
        const xcb_window_t window = xcb_generate_id(xcb_);
        xcb_create_window(xcb_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (mapped)
            xcb_map_window(xcb_, window);
        settle();
        return window;
    }

    // Keeps desktops as a window manager would: `count` of them, the current one given.
    void keepDesktops(std::uint32_t count, std::uint32_t current) {
        xcb_ewmh_set_number_of_desktops(&ewmh_, 0, count);
        xcb_ewmh_set_current_desktop(&ewmh_, 0, current);
        settle();
    }

    void placeOn(xcb_window_t window, std::uint32_t desktop) {
        xcb_ewmh_set_wm_desktop(&ewmh_, window, desktop);
        settle();
    }

    // The reply function returns 0 when the property is missing, which is thus kept apart from
    // desktop 0.
    std::optional<std::uint32_t> desktopOf(xcb_window_t window) {
        std::uint32_t desktop = 0;
        if (xcb_ewmh_get_wm_desktop_reply(&ewmh_, xcb_ewmh_get_wm_desktop(&ewmh_, window), &desktop,
                                          nullptr) == 0)
            return std::nullopt;
        return desktop;
    }

    // A round trip: every request sent before it has been carried out when it returns.
    void settle() { std::free(xcb_get_input_focus_reply(xcb_, xcb_get_input_focus(xcb_), nullptr)); }

    std::optional<testing::XDesktop> desktop_;
    xcb_connection_t* xcb_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    xcb_window_t root_ = 0;
    std::unique_ptr<X11WindowServer> server_;
};

// The root has no desktop count here, so being mapped alone decides what is on screen, and even an
// unmapped window counts as being on a space.
TEST_F(X11WindowServerTest, WithoutDesktopsAMappedWindowIsDrawnAndNothingIsLost) {
    const auto mapped = makeWindow(true);
    const auto unmapped = makeWindow(false);
    EXPECT_TRUE(server_->isOnScreen(mapped));
    EXPECT_FALSE(server_->isOnScreen(unmapped));
    EXPECT_TRUE(server_->isOnAnySpace(mapped));
    EXPECT_TRUE(server_->isOnAnySpace(unmapped));
    EXPECT_FALSE(server_->isOnScreen(0x7FFFFF)); // no such window
}

TEST_F(X11WindowServerTest, ReadsWhereAWindowIsAmongTheDesktops) {
    keepDesktops(2, 0);
    const auto window = makeWindow(true);
    struct Case {
        std::optional<std::uint32_t> desktop;
        bool onScreen, onAnySpace;
    };
    const Case cases[] = {
        {0, true, true},           // the current desktop
        {1, false, true},          // another desktop
        {allDesktops, true, true}, // every desktop
        {5, false, false},         // a desktop that does not exist
    };
    // One window is moved through all cases, so each starts from the previous placement. With two
    // desktops, 0 and 1 are the valid numbers and 5 is not.
    for (const auto& c : cases) {
        placeOn(window, *c.desktop);
        EXPECT_EQ(server_->isOnScreen(window), c.onScreen) << *c.desktop;
        EXPECT_EQ(server_->isOnAnySpace(window), c.onAnySpace) << *c.desktop;
    }
    // Mapped, but without a desktop of its own. Now that the root names two desktops this counts
    // as being on none, unlike in the test above.
    const auto unplaced = makeWindow(true);
    EXPECT_FALSE(server_->isOnAnySpace(unplaced));
    const auto hidden = makeWindow(false);
    placeOn(hidden, 0);
    EXPECT_FALSE(server_->isOnScreen(hidden));
}

TEST_F(X11WindowServerTest, JoinsAllDesktopsWhenStickyOrOnEveryDesktop) {
    keepDesktops(2, 1);
    const auto window = makeWindow(true);
    placeOn(window, 1);
    EXPECT_FALSE(server_->joinsAllSpaces(window));
    placeOn(window, allDesktops);
    EXPECT_TRUE(server_->joinsAllSpaces(window));
    // Back on a single desktop first, so that only the sticky state can make the last check true.
    placeOn(window, 1);
    xcb_atom_t sticky = ewmh_._NET_WM_STATE_STICKY;
    xcb_ewmh_set_wm_state(&ewmh_, window, 1, &sticky);
    settle();
    EXPECT_TRUE(server_->joinsAllSpaces(window));
}

TEST_F(X11WindowServerTest, SetsTheDesktopOfAWindowNobodyManages) {
    keepDesktops(3, 2);
    const auto window = makeWindow(false);
    server_->setJoinsAllSpaces(window, true);
    settle();
    EXPECT_EQ(desktopOf(window), allDesktops);
    // Leaving all desktops puts the window on the current one, which is 2 here and so cannot be
    // mistaken for a default of 0.
    server_->setJoinsAllSpaces(window, false);
    settle();
    EXPECT_EQ(desktopOf(window), 2u);
}

TEST_F(X11WindowServerTest, AsksTheWindowManagerToMoveAManagedWindow) {
    keepDesktops(2, 0);
    const auto window = makeWindow(true);
    placeOn(window, 0);
    // Being in the root's client list is what marks the window as managed. The window in the test
    // above is not listed, and there the server sets the property itself.
    xcb_ewmh_set_client_list(&ewmh_, 0, 1, const_cast<xcb_window_t*>(&window));
    // Listen on the root as a window manager does for the requests clients send it.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // X lets just one client at a time select the redirect mask on the root, so this works only
    // because the fixture starts no window manager. The settle that follows makes sure the mask
    // holds before the request is sent.
    xcb_change_window_attributes(xcb_, root_, XCB_CW_EVENT_MASK, &events);
    settle();

    server_->setJoinsAllSpaces(window, true);

    xcb_generic_event_t* event = nullptr;
    pollfd wait{xcb_get_file_descriptor(xcb_), POLLIN, 0};
    // Looks in xcb's queue before sleeping on the socket, since an event already read would not
    // wake poll. The loop ends with an event, or without one once poll times out or fails.
    while ((event = xcb_poll_for_event(xcb_)) == nullptr &&
           ::poll(&wait, 1, testing::eventCeilingMilliseconds) > 0) {
    }
    ASSERT_NE(event, nullptr);
    // The top bit of the type is set on events that came through a send request, so it is masked
    // off before comparing.
    ASSERT_EQ(event->response_type & 0x7f, XCB_CLIENT_MESSAGE);
    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
    EXPECT_EQ(message->window, window);
    EXPECT_EQ(message->type, ewmh_._NET_WM_DESKTOP);
    EXPECT_EQ(message->data.data32[0], allDesktops);
    std::free(event);
    // The window manager decides: until it acts, the window stays where it was.
    EXPECT_EQ(desktopOf(window), 0u);
}

} // namespace
} // namespace veltrip
