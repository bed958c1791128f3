// How closely the docked Shelf follows a dragged GNOME Files window on X11. Run inside its own
// desktop by bench/shelf-follow.sh: Xvfb, openbox, a session bus that starts GNOME Files, and a
// temporary home. The file manager's window is dragged step by step with EWMH moves; a watcher on
// its own X connection stamps every ConfigureNotify of the top-level frames as it arrives. For each
// step the delay runs from the file manager's frame reaching its new place to the Shelf's frame
// reaching the place beside it. The same watcher also moves a bare window of its own the moment it
// sees the file manager's frame move: that window's delay is what the X server and the window
// manager cost by themselves, the reference of the same run.
#include "Veltrip/AppDelegate.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripDesktop/DesktopWorkspace.h"
#include "VeltripDesktop/QtAlertPresenter.h"
#include "VeltripDesktop/QtFolderChooser.h"
#include "VeltripDesktop/QtMainQueue.h"
#include "VeltripDesktop/QtPasteboard.h"
#include "VeltripDesktop/QtScheduler.h"
#include "VeltripDesktop/X11FinderHost.h"
#include "VeltripPlatform/FreedMemory.h"

#include "BenchSupport/Fail.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using namespace veltrip;
using bench::fail;
using Clock = std::chrono::steady_clock;

constexpr double followTickMilliseconds = 1000.0 / 120.0;
// A hand drag: a few points every frame of a 60 Hz screen, in sweeps with pauses between them long
// enough that the Shelf stops following and has to start again.
constexpr int stepPoints = 6;
constexpr int stepsPerSweep = 80;
constexpr int sweeps = 6;
constexpr auto stepInterval = std::chrono::milliseconds(16);
constexpr auto pauseBetweenSweeps = std::chrono::milliseconds(400);
constexpr int startX = 40;
constexpr int startY = 60;

bool runUntil(const std::function<bool()>& done, int milliseconds = 30000) {
    QDeadlineTimer guard(milliseconds);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

xcb_atom_t atom(xcb_connection_t* xcb, const char* name) {
    auto* reply = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// The window manager's frame around a client: its ancestor just below the root.
xcb_window_t topLevel(xcb_connection_t* xcb, xcb_window_t window) {
    for (;;) {
        auto* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, window), nullptr);
        if (tree == nullptr)
            return window;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
}

struct Place {
    int x = 0;
    int y = 0;
    bool operator==(const Place&) const = default;
};

Place placeOf(xcb_connection_t* xcb, xcb_window_t window) {
    auto* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
    if (geometry == nullptr)
        fail("a window went away");
    const Place place{geometry->x, geometry->y};
    std::free(geometry);
    return place;
}

// Asks the window manager to move a client, as a pager would (EWMH _NET_MOVERESIZE_WINDOW).
void moveClient(xcb_connection_t* xcb, xcb_window_t window, Place to) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(xcb, "_NET_MOVERESIZE_WINDOW");
    // North-west gravity, x and y given, sent by a pager.
    message.data.data32[0] = 1 | (1 << 8) | (1 << 9) | (2 << 12);
    message.data.data32[1] = static_cast<std::uint32_t>(to.x);
    message.data.data32[2] = static_cast<std::uint32_t>(to.y);
    xcb_send_event(xcb, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(xcb);
}

struct Stamp {
    Clock::time_point at;
    xcb_window_t frame;
    Place place;
};

// Stamps the configure events of the root's children on a connection of its own, and moves the
// reference window beside the file manager's frame as soon as that frame moves.
class Watcher {
public:
    Watcher(xcb_window_t finderFrame, xcb_window_t referenceClient, Place referenceOffset)
        : finderFrame_(finderFrame), referenceClient_(referenceClient), referenceOffset_(referenceOffset) {
        xcb_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(xcb_) != 0)
            fail("the watcher cannot reach the display");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(xcb_, root, XCB_CW_EVENT_MASK, &mask);
        sync();
        thread_ = std::thread([this] { run(); });
    }
    ~Watcher() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(xcb_);
    }
    std::vector<Stamp> stamps() {
        std::lock_guard lock(mutex_);
        return stamps_;
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(xcb_, xcb_get_input_focus(xcb_), nullptr)); }

    void run() {
        pollfd wait{xcb_get_file_descriptor(xcb_), POLLIN, 0};
        while (!stop_) {
            ::poll(&wait, 1, 50);
            while (xcb_generic_event_t* event = xcb_poll_for_event(xcb_)) {
                const auto now = Clock::now();
                if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                    const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                    const Place place{configure->x, configure->y};
                    if (configure->window == finderFrame_) {
                        const Place to{place.x + referenceOffset_.x, place.y + referenceOffset_.y};
                        const std::uint32_t values[] = {static_cast<std::uint32_t>(to.x),
                                                        static_cast<std::uint32_t>(to.y)};
                        xcb_configure_window(xcb_, referenceClient_,
                                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
                        xcb_flush(xcb_);
                    }
                    std::lock_guard lock(mutex_);
                    stamps_.push_back({now, configure->window, place});
                }
                std::free(event);
            }
        }
    }

    xcb_connection_t* xcb_ = nullptr;
    xcb_window_t finderFrame_;
    xcb_window_t referenceClient_;
    Place referenceOffset_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<Stamp> stamps_;
    std::thread thread_;
};

// A plain managed window that takes no focus and counts as the app's own, so the Shelf takes its
// moves for nothing of the file manager's.
xcb_window_t makeReferenceWindow(xcb_connection_t* xcb, Place at) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    const xcb_window_t window = xcb_generate_id(xcb);
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(at.x),
                      static_cast<std::int16_t>(at.y), 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, atom(xcb, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    // WM_HINTS with input false.
    const std::uint32_t hints[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    // Without program-given position hints openbox would place it where it likes.
    std::uint32_t sizeHints[18] = {};
    sizeHints[0] = 1 | 4; // user and program position
    sizeHints[1] = static_cast<std::uint32_t>(at.x);
    sizeHints[2] = static_cast<std::uint32_t>(at.y);
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, sizeHints);
    xcb_map_window(xcb, window);
    xcb_flush(xcb);
    return window;
}

struct Delays {
    std::vector<double> milliseconds;
    int missed = 0;
};

// For every new place of the file manager's frame, how long until `frame` stood `offset` from it.
// A place the follower skipped because the next move came first counts as missed.
Delays delays(const std::vector<Stamp>& stamps, xcb_window_t finderFrame, xcb_window_t frame, Place offset) {
    Delays result;
    std::optional<Place> last;
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        if (stamps[i].frame != finderFrame || stamps[i].place == last)
            continue;
        last = stamps[i].place;
        const Place wanted{last->x + offset.x, last->y + offset.y};
        bool found = false;
        for (std::size_t j = i + 1; j < stamps.size() && !found; ++j) {
            if (stamps[j].frame == finderFrame && !(stamps[j].place == *last))
                break;
            if (stamps[j].frame == frame && std::abs(stamps[j].place.x - wanted.x) <= 1 &&
                std::abs(stamps[j].place.y - wanted.y) <= 1) {
                result.milliseconds.push_back(
                    std::chrono::duration<double, std::milli>(stamps[j].at - stamps[i].at).count());
                found = true;
            }
        }
        if (!found)
            ++result.missed;
    }
    return result;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace

int main(int argc, char** argv) {
    // The agent's own allocator limits: its memory is measured as it would be.
    FreedMemory::returnToSystem();
    if (std::getenv("DISPLAY") == nullptr || std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        fail("run through bench/shelf-follow.sh, which starts the desktop it needs");
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    const std::filesystem::path home = std::getenv("HOME");
    std::filesystem::create_directories(home / "A");
    const std::string staged = (home / "staged.txt").string();
    std::ofstream(staged) << "staged";

    QtMainQueue mainQueue;
    QtScheduler scheduler;
    QtAlertPresenter alerts;
    QtFolderChooser folders;
    DesktopWorkspace workspace;
    QtPasteboard pasteboard;
    AppServices services{mainQueue, scheduler, alerts, folders, workspace, pasteboard};
    std::shared_ptr<X11FinderHost> host = X11FinderHost::connect();
    if (!host)
        fail("no X display");
    services.finderHost = host;
    AppDelegate delegate(QStringList{}, services);
    delegate.shelf().installShelfCallbacks();
    ShelfWindowController& shelf = delegate.shelf().shelfWindowController();

    QDBusMessage show =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowFolders");
    show << QStringList{QUrl::fromLocalFile(QString::fromStdString((home / "A").string())).toString()}
         << QString();
    QDBusConnection::sessionBus().call(show, QDBus::Block, 30000);
    if (!runUntil([&] { return shelf.finderWindowLocator().focusedFinderAXWindow().has_value(); }))
        fail("GNOME Files showed no window");
    const auto client = static_cast<xcb_window_t>(*shelf.finderWindowLocator().focusedFinderAXWindow());

    xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(xcb) != 0)
        fail("no X display");
    const std::uint32_t size[] = {600, 400};
    xcb_configure_window(xcb, client, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    moveClient(xcb, client, {startX, startY});

    delegate.process(VTCommand(VTCommand::Verb::addToShelf, {staged}, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, "CMD", Date::now()));
    auto* panel = dynamic_cast<QWidget*>(&shelf.panel());
    const xcb_window_t finderFrame = topLevel(xcb, client);
    // Docked: shown right of the window, and still in the same place a quarter of a second later.
    const auto shelfPlace = [&] {
        return placeOf(xcb, topLevel(xcb, static_cast<xcb_window_t>(panel->winId())));
    };
    std::optional<Place> shelfBefore;
    const bool docked = runUntil([&] {
        if (panel == nullptr || !shelf.panel().isVisible())
            return false;
        runUntil([] { return false; }, 250);
        const Place now = shelfPlace();
        const bool settled = shelfBefore == now && now.x > placeOf(xcb, finderFrame).x;
        shelfBefore = now;
        return settled;
    });
    if (!docked)
        fail("the Shelf did not dock beside GNOME Files");
    const xcb_window_t shelfFrame = topLevel(xcb, static_cast<xcb_window_t>(panel->winId()));

    const Place finderStart = placeOf(xcb, finderFrame);
    const Place shelfStart = placeOf(xcb, shelfFrame);
    const Place shelfOffset{shelfStart.x - finderStart.x, shelfStart.y - finderStart.y};
    const xcb_window_t reference = makeReferenceWindow(xcb, {finderStart.x, finderStart.y + 460});
    // Framed by the window manager and moved to where it was asked to be.
    const bool framed = runUntil(
        [&] {
            const xcb_window_t frame = topLevel(xcb, reference);
            return frame != reference && placeOf(xcb, frame).y > finderStart.y;
        },
        5000);
    if (!framed)
        fail("the window manager did not show the reference window");
    const xcb_window_t referenceFrame = topLevel(xcb, reference);
    // With north-west gravity a client's asked-for place is its frame's, so the watcher asks for
    // the frame's place beside the file manager's.
    const Place referenceStart = placeOf(xcb, referenceFrame);
    const Place referenceOffset{referenceStart.x - finderStart.x, referenceStart.y - finderStart.y};

    std::atomic<bool> dragged = false;
    Delays shelfDelays;
    Delays referenceDelays;
    {
        Watcher watcher(finderFrame, reference, referenceOffset);
        std::thread drag([&] {
            xcb_connection_t* hand = xcb_connect(nullptr, nullptr);
            Place at{startX, startY};
            for (int sweep = 0; sweep < sweeps; ++sweep) {
                const int direction = sweep % 2 == 0 ? 1 : -1;
                for (int step = 0; step < stepsPerSweep; ++step) {
                    at.x += direction * stepPoints;
                    at.y += direction * stepPoints / 3;
                    moveClient(hand, client, at);
                    std::this_thread::sleep_for(stepInterval);
                }
                std::this_thread::sleep_for(pauseBetweenSweeps);
            }
            xcb_disconnect(hand);
            dragged = true;
        });
        runUntil([&] { return dragged.load(); }, 120000);
        drag.join();
        runUntil([] { return false; }, 300);
        const auto stamps = watcher.stamps();
        shelfDelays = delays(stamps, finderFrame, shelfFrame, shelfOffset);
        referenceDelays = delays(stamps, finderFrame, referenceFrame, referenceOffset);
    }
    xcb_disconnect(xcb);

    if (shelfDelays.milliseconds.empty() || referenceDelays.milliseconds.empty())
        fail("no move was followed");
    fmt::print(
        "Shelf following a dragged GNOME Files window, {} moves of {} points every {} ms in {} sweeps\n",
        sweeps * stepsPerSweep, stepPoints, stepInterval.count(), sweeps);
    fmt::print("delay from the window's ConfigureNotify to the follower's at its new place, in follow ticks "
               "({:.1f} ms)\n",
               followTickMilliseconds);
    fmt::print("{:<28}{:>10}{:>10}{:>10}{:>10}\n", "follower", "median", "p95", "followed", "missed");
    const auto row = [&](const char* name, const Delays& measured) {
        fmt::print("{:<28}{:>10.2f}{:>10.2f}{:>10}{:>10}\n", name,
                   percentile(measured.milliseconds, 0.5) / followTickMilliseconds,
                   percentile(measured.milliseconds, 0.95) / followTickMilliseconds,
                   measured.milliseconds.size(), measured.missed);
    };
    row("Shelf", shelfDelays);
    row("bare window (reference)", referenceDelays);
    fmt::print("Shelf / reference: median {:.1f}, p95 {:.1f}\n",
               percentile(shelfDelays.milliseconds, 0.5) / percentile(referenceDelays.milliseconds, 0.5),
               percentile(shelfDelays.milliseconds, 0.95) / percentile(referenceDelays.milliseconds, 0.95));
    return 0;
}
