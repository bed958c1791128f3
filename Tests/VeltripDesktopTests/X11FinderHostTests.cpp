// The file manager on a real X11 desktop: Xvfb and openbox, a session bus of the test's own, and
// the test itself playing the file manager (it owns org.freedesktop.FileManager1 and makes the
// windows, which carry its process id).
#include "EventCeiling.h"
#include "EventPump.h"
#include "InternAtom.h"
#include "SessionBusDaemon.h"
#include "TempHome.h"
#include "XDesktop.h"

#include "VeltripDesktop/DesktopScreens.h"
#include "VeltripDesktop/X11FinderHost.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <unistd.h>
#include <xcb/xcb.h>

namespace veltrip {
namespace {

using namespace std::chrono_literals;
using Notes = std::vector<std::string>;

// Answers "OpenWindowsWithLocations" as GNOME Files does: window object path → locations.
class FileManagerObject : public QDBusVirtualObject {
public:
    // Read afresh for each Get, so a test may fill it at any time before the host asks. Left
    // empty, it yields a valid reply with an empty map.
    std::map<QString, QStringList> windows;

    QString introspect(const QString&) const override { return {}; }
    // Compares only the member name, so a Get receives the same map whichever interface or
    // property it names. Returning false tells Qt D-Bus that the call was not handled here.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "Get")
            return false;
        // Built entry by entry because the signature has to be a{oas}: the keys must go out as
        // object paths, while the map above holds them as plain strings.
        QDBusArgument map;
        map.beginMap(QMetaType::fromType<QDBusObjectPath>(), QMetaType::fromType<QStringList>());
        for (const auto& [window, locations] : windows) {
            map.beginMapEntry();
            map << QDBusObjectPath(window) << locations;
            map.endMapEntry();
        }
        map.endMap();
        // Properties.Get returns its value inside a variant, hence the QDBusVariant around the
        // map. Sending the bare map would change the reply's signature.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(map)))));
        return true;
    }
};

// Two X connections are in play: xcb_ makes and changes windows as the file manager, and host_
// watches them over its own. What one does reaches the other only through the server and openbox,
// so helpers end in a round trip or a flush, and tests wait with pumpUntil for whatever openbox
// still has to do.
class X11FinderHostTest : public testing::TempHome {
protected:
    // The order matters: the display and the bus must be up before the clients that connect to
    // them, and the file manager must be on the bus before the host is made.
    void SetUp() override {
        TempHome::SetUp();
        desktop_ = std::make_unique<testing::XDesktop>();
        ASSERT_TRUE(desktop_->ready())
            << "Xvfb or openbox did not start (scripts/install-deps installs them)";
        application_ = std::make_unique<QCoreApplication>(argc_, argv_);
        bus_ = std::make_unique<testing::SessionBusDaemon>(root());
        ASSERT_FALSE(bus_->address().empty());
        // The connection's name is used three times: here, in X11FinderHost::connect below and in
        // disconnectFromBus in TearDown. Change them together.
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromStdString(bus_->address()), "host");
        // The object is registered before the service name is taken, so whoever sees the name on
        // the bus finds the object already answering.
        ASSERT_TRUE(connection.registerVirtualObject("/org/freedesktop/FileManager1", &fileManager_));
        ASSERT_TRUE(connection.registerService("org.freedesktop.FileManager1"));
        xcb_ = xcb_connect(desktop_->display().c_str(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data->root;
        // This process is the file manager; the app is someone else.
        host_ = X11FinderHost::connect(desktop_->display(), "host", 1);
        ASSERT_NE(host_, nullptr);
        // An activation without an application is recorded as "-", which lets a test tell it from
        // a named one and count it.
        host_->onApplicationActivated([this](const std::optional<std::string>& bundle) {
            activations_.push_back(bundle.value_or("-"));
        });
    }
    // Takes things down in reverse: the host goes first, while its display, bus and application
    // still exist, and the clients disconnect before their servers stop. It also runs when an
    // assertion ended SetUp early, so xcb_ may still be null here.
    void TearDown() override {
        host_.reset();
        if (xcb_ != nullptr)
            xcb_disconnect(xcb_);
        QDBusConnection::disconnectFromBus("host");
        bus_.reset();
        application_.reset();
        desktop_.reset();
        TempHome::TearDown();
    }

    xcb_atom_t atom(const char* name) { return testing::internAtom(xcb_, name); }
    // The length comes from the string's size, not from a terminator, so a value may hold null
    // bytes. WM_CLASS depends on that.
    void setText(xcb_window_t window, const char* property, const char* type, const std::string& value) {
        xcb_change_property(xcb_, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type), 8, value.size(),
                            value.data());
        sync();
    }
    // With format 32 the length counts values, not bytes: four values make a property of 16 bytes.
    void setCardinals(xcb_window_t window, const char* property, std::vector<std::uint32_t> values) {
        xcb_change_property(xcb_, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32,
                            values.size(), values.data());
        sync();
    }
    // A round trip: the server has handled this connection's requests before the host asks.
    void sync() { std::free(xcb_get_input_focus_reply(xcb_, xcb_get_input_focus(xcb_), nullptr)); }
    // Requests to a window manager go to the root window, with the masks that a window manager
    // selects there; event.window names the window they concern. This only flushes: openbox acts
    // later, so callers have to wait for the effect.
    void clientMessage(xcb_window_t window, const char* type, std::array<std::uint32_t, 5> data) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(type);
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(xcb_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(xcb_);
    }

    // A top-level window, mapped and managed by openbox, made by process `pid`; of the given
    // _NET_WM_WINDOW_TYPE when one is given.
    xcb_window_t makeWindow(int pid, const std::string& title, const std::string& className, int x, int y,
                            int w, int h, const char* type = nullptr) {
        const xcb_window_t window = xcb_generate_id(xcb_);
        xcb_create_window(xcb_, XCB_COPY_FROM_PARENT, window, root_, x, y, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The properties are set before the window is mapped, so that they are in place when
        // openbox starts to manage it and when the host first sees it.
        setCardinals(window, "_NET_WM_PID", {static_cast<std::uint32_t>(pid)});
        setText(window, "_NET_WM_NAME", "UTF8_STRING", title);
        // WM_CLASS holds two strings, instance and class, each ended by a null byte. Both are
        // className here, and the nulls are added by hand because a literal would stop at them.
        setText(window, "WM_CLASS", "STRING",
                className + std::string(1, '\0') + className + std::string(1, '\0'));
        // Where openbox puts a window itself, it does so by program position hints.
        const std::uint32_t hints[18] = {1 | 4 | 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Only the flags word is set, to 1 | 4 | 8 = 13. The remaining 17 words stay 0, as the
        // geometry is what xcb_create_window was given.
        xcb_change_property(xcb_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        if (type != nullptr) {
            const xcb_atom_t value = atom(type);
            xcb_change_property(xcb_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, 1, &value);
        }
        xcb_map_window(xcb_, window);
        xcb_flush(xcb_);
        // Waits for both sides: the host must report a frame and openbox must have taken the
        // window over. A timeout is a non-fatal failure, and the window is returned all the same.
        EXPECT_TRUE(testing::pumpUntil([&] { return host_->frame(window) && managed(window); }));
        return window;
    }
    // A window manager sets _NET_FRAME_EXTENTS on the windows it manages: four 32-bit values, so
    // 16 bytes. A window without the property gives length 0 and counts as not managed.
    bool managed(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            xcb_, xcb_get_property(xcb_, 0, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
            nullptr);
        const bool has = reply != nullptr && xcb_get_property_value_length(reply) == 16;
        std::free(reply);
        return has;
    }
    // The leading 2 marks the request as coming from a pager, that is, from a direct user action,
    // rather than from an application. The result of the wait is dropped, so a window that never
    // became active shows up in the caller's next check.
    void activate(xcb_window_t window) {
        clientMessage(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
        testing::pumpUntil([&] { return activeWindow() == window; });
    }
    // Asks the server directly instead of the host, so that activate does not rest on the code
    // under test. Gives 0 when the root has no such property.
    xcb_window_t activeWindow() {
        auto* reply = xcb_get_property_reply(
            xcb_, xcb_get_property(xcb_, 0, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        xcb_window_t window = 0;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4)
            window = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return window;
    }

    // Searches all notes since the last clear, so a name that arrived before the call counts as
    // heard too. To wait for a second occurrence, clear notes_ first.
    bool heard(const std::string& name) {
        return testing::pumpUntil(
            [&] { return std::find(notes_.begin(), notes_.end(), name) != notes_.end(); });
    }

    std::unique_ptr<testing::XDesktop> desktop_;
    std::unique_ptr<testing::SessionBusDaemon> bus_;
    // Registered on the bus by pointer, so it must stay alive until TearDown has closed the
    // connection.
    FileManagerObject fileManager_;
    xcb_connection_t* xcb_ = nullptr;
    xcb_window_t root_ = 0;
    std::unique_ptr<X11FinderHost> host_;
    Notes notes_;
    std::vector<std::string> activations_;

private:
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives. These
    // members are therefore declared before application_ and outlive it.
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

TEST_F(X11FinderHostTest, ReadsTheFileManagersWindowsFramesAndTheWindowList) {
    EXPECT_EQ(host_->finderProcessIdentifier(), ::getpid());
    EXPECT_TRUE(host_->isAccessibilityTrusted());
    // Made from back to front, with a foreign window between the two of the file manager. Its
    // process id, 99999, is not this process's, so windows() must skip it while windowList() must
    // hold it.
    const auto back = makeWindow(::getpid(), "Back", "org.gnome.Nautilus", 50, 50, 400, 300);
    const auto other = makeWindow(99999, "Editor", "Gedit", 600, 50, 300, 200);
    const auto front = makeWindow(::getpid(), "Front", "org.gnome.Nautilus", 100, 120, 500, 400);
    activate(front);

    EXPECT_EQ(host_->windows(), (std::vector<FinderHost::WindowID>{front, back}));
    EXPECT_EQ(host_->focusedWindow().window, front);
    EXPECT_TRUE(host_->isFinderActive());
    EXPECT_EQ(host_->frontmostApplication(), std::string(FinderHost::finderBundleIdentifier));
    EXPECT_EQ(host_->title(front), "Front");

    // The frame is what openbox draws: the client plus its decorations.
    const auto frame = host_->frame(front);
    ASSERT_TRUE(frame);
    EXPECT_GT(frame->height, 400);
    EXPECT_GE(frame->width, 500);

    const auto list = host_->windowList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    // Windows of the file manager are listed under "Finder", whatever their WM_CLASS says. The
    // Editor window goes by its class, "Gedit", not by its title.
    EXPECT_EQ((*list)[0], (FinderHost::WindowListEntry{front, "Finder", 0, *frame}));
    EXPECT_EQ((*list)[1].ownerName, "Gedit");
    EXPECT_EQ((*list)[2].window, back);

    activate(other);
    EXPECT_FALSE(host_->isFinderActive());
    EXPECT_EQ(host_->frontmostApplication(), "Gedit");
    // The window it had active last stays the file manager's focused window.
    EXPECT_EQ(host_->focusedWindow().window, front);
    // Activations come through the event loop, so the last one may still be on its way when
    // activate returns.
    EXPECT_TRUE(testing::pumpUntil([&] { return !activations_.empty() && activations_.back() == "Gedit"; }));
    EXPECT_EQ(std::count(activations_.begin(), activations_.end(), "-"), 0);
}

// The desktop is told by the window's type: a window maximized to fill the screen, or one in full
// screen, is an ordinary window.
TEST_F(X11FinderHostTest, OnlyAWindowOfTheDesktopsTypeIsTheDesktop) {
    // As large as the 1280 by 800 screen, just as the two ordinary windows will be, so size alone
    // cannot tell them apart.
    const auto desktop =
        makeWindow(::getpid(), "Desktop", "Caja", 0, 0, 1280, 800, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const auto maximized = makeWindow(::getpid(), "A", "Thunar", 100, 100, 500, 400);
    const auto fullScreen = makeWindow(::getpid(), "B", "Thunar", 150, 150, 500, 400);
    // In a _NET_WM_STATE request the leading 1 means add, two states may follow, and the next 1
    // says that an application asks. Maximizing takes both atoms in one message; full screen below
    // needs one and leaves the second at 0.
    clientMessage(maximized, "_NET_WM_STATE",
                  {1, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1, 0});
    clientMessage(fullScreen, "_NET_WM_STATE", {1, atom("_NET_WM_STATE_FULLSCREEN"), 0, 1, 0});
    for (const auto window : {maximized, fullScreen})
        EXPECT_TRUE(testing::pumpUntil([&] { return host_->frame(window) == Rect{0, 0, 1280, 800}; }));
    EXPECT_EQ(host_->isFullScreen(fullScreen), true);
    EXPECT_TRUE(host_->isDesktop(desktop));
    EXPECT_EQ(host_->subrole(desktop), "_NET_WM_WINDOW_TYPE_DESKTOP");
    EXPECT_FALSE(host_->isDesktop(maximized));
    EXPECT_FALSE(host_->isDesktop(fullScreen));
}

TEST_F(X11FinderHostTest, ClientSideShadowsAreNotPartOfTheFrame) {
    const auto window = makeWindow(::getpid(), "Shadowed", "org.gnome.Nautilus", 100, 100, 500, 400);
    const auto before = *host_->frame(window);
    // The order is left, right, top, bottom. So the frame moves by 10 and 8, its width shrinks by
    // 10 + 12 = 22 and its height by 8 + 14 = 22.
    setCardinals(window, "_GTK_FRAME_EXTENTS", {10, 12, 8, 14});
    const auto after = *host_->frame(window);
    EXPECT_EQ(after, (Rect{before.x + 10, before.y + 8, before.width - 22, before.height - 22}));
}

TEST_F(X11FinderHostTest, ReportsTheObservedWindowsChanges) {
    const auto window = makeWindow(::getpid(), "A", "org.gnome.Nautilus", 100, 100, 500, 400);
    activate(window);
    // The window is made and activated before observing starts, so the steps below work on a
    // window that the host already knows.
    ASSERT_EQ(host_->startObserving(::getpid(), [this](const std::string& name) { notes_.push_back(name); }),
              FinderHost::success);
    for (const char* name : {"AXFocusedWindowChanged", "AXWindowCreated"})
        EXPECT_EQ(host_->addApplicationNotification(name), FinderHost::success);
    // Registering the same name again is refused with its own code instead of being accepted
    // quietly.
    EXPECT_EQ(host_->addApplicationNotification("AXWindowCreated"),
              FinderHost::notificationAlreadyRegistered);
    for (const char* name : {"AXWindowMoved", "AXWindowResized", "AXWindowMiniaturized",
                             "AXWindowDeminiaturized", "AXUIElementDestroyed", "AXTitleChanged"})
        EXPECT_EQ(host_->addWindowNotification(window, name), FinderHost::success);

    const std::uint32_t moveTo[] = {300, 200};
    // Openbox manages the window, so the server hands this request to openbox, which moves the
    // window. The note therefore comes some time after the flush.
    xcb_configure_window(xcb_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, moveTo);
    xcb_flush(xcb_);
    EXPECT_TRUE(heard("AXWindowMoved"));
    const std::uint32_t size[] = {600, 450};
    xcb_configure_window(xcb_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(xcb_);
    EXPECT_TRUE(heard("AXWindowResized"));
    setText(window, "_NET_WM_NAME", "UTF8_STRING", "B");
    EXPECT_TRUE(heard("AXTitleChanged"));

    clientMessage(window, "WM_CHANGE_STATE", {3, 0, 0, 0, 0}); // iconic
    EXPECT_TRUE(heard("AXWindowMiniaturized"));
    EXPECT_EQ(host_->isMinimized(window), true);
    // The file manager's only window is minimized, which is what counts as hidden. The window list
    // leaves minimized windows out, so it is present but empty.
    EXPECT_TRUE(host_->isFinderHidden());
    const auto list = host_->windowList();
    EXPECT_TRUE(list && list->empty());
    // Activating a minimized window also brings it back, which is where the next note comes from.
    activate(window);
    EXPECT_TRUE(heard("AXWindowDeminiaturized"));

    const auto second = makeWindow(::getpid(), "C", "org.gnome.Nautilus", 0, 0, 200, 200);
    EXPECT_TRUE(heard("AXWindowCreated"));
    activate(second);
    EXPECT_TRUE(heard("AXFocusedWindowChanged"));

    xcb_destroy_window(xcb_, window);
    xcb_flush(xcb_);
    EXPECT_TRUE(heard("AXUIElementDestroyed"));

    // Observation stops before the notes are cleared, so nothing can slip in between. The new
    // window and its activation would have caused notes while observing.
    host_->stopObserving();
    notes_.clear();
    const auto third = makeWindow(::getpid(), "D", "org.gnome.Nautilus", 0, 0, 200, 200);
    activate(third);
    QCoreApplication::processEvents();
    EXPECT_EQ(notes_, Notes{});
}

TEST_F(X11FinderHostTest, TheFrontWindowsFolderComesFromTheFileManager) {
    const auto back = makeWindow(::getpid(), "Back", "org.gnome.Nautilus", 50, 50, 400, 300);
    const auto front = makeWindow(::getpid(), "Front", "org.gnome.Nautilus", 100, 120, 500, 400);
    // This property ties an X window to an entry in the file manager's reply: its value is the
    // object path used as the key in fileManager_.windows.
    setText(back, "_GTK_WINDOW_OBJECT_PATH", "UTF8_STRING", "/org/gnome/Nautilus/window/1");
    setText(front, "_GTK_WINDOW_OBJECT_PATH", "UTF8_STRING", "/org/gnome/Nautilus/window/2");
    // The front window has two locations and the first is expected. The URL comes back as it was
    // given, with %20 still escaped.
    fileManager_.windows = {{"/org/gnome/Nautilus/window/1", {"file:///srv"}},
                            {"/org/gnome/Nautilus/window/2", {"file:///home/u/My%20Docs", "file:///tmp"}}};
    activate(front);
    // Blocking: asked off the main thread while this one answers as the file manager.
    auto answer =
        std::async(std::launch::async, [this] { return host_->frontWindowFolderURL(testing::eventCeiling); });
    // Pumping keeps this thread's event loop running, and that is what lets handleMessage reply.
    // Waiting on the future alone would leave the host's call unanswered.
    EXPECT_TRUE(testing::pumpUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), "file:///home/u/My%20Docs");
}

TEST(DesktopScreensTest, TwoScreensSideBySideInYUpCoordinates) {
    // The second screen is taller and reaches lower than the main one.
    const auto screens = DesktopScreens::fromTopLeft(
        {{{0, 0, 1280, 800}, {0, 30, 1280, 770}}, {{1280, 0, 1024, 1024}, {1280, 0, 1024, 1024}}});
    // Y is flipped about the main screen's height: new y = 800 - (y + height). The visible part
    // gives 800 - (30 + 770) = 0, so the 30 at the top only shorten it. The second screen gives
    // 800 - 1024 = -224, while its bounds keep the top-left form.
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(screens[0].visibleFrame, (Rect{0, 0, 1280, 770}));
    EXPECT_EQ(screens[1].frame, (Rect{1280, -224, 1024, 1024}));
    EXPECT_EQ(screens[1].bounds, (Rect{1280, 0, 1024, 1024}));
}

} // namespace
} // namespace veltrip
