/*
 * Answers questions about the file manager's windows by reading window-manager properties over one
 * xcb connection, and turns X events into the notifications that callers registered for. A query
 * sends its requests, waits for the replies, and lets takeQueuedEvents post any events that came
 * in with them to the main loop. Events run from readEvents through handle to activeWindowChanged,
 * clientListChanged or windowChanged, and reach the caller's handler through notify.
 * refreshFinderProcess settles which process is the file manager, at construction and whenever the
 * bus name changes owner. startObserving must succeed before notifications can be added, and
 * stopObserving drops them.
 */
#include "VeltripDesktop/X11FinderHost.h"
#include "VeltripDesktop/XAtom.h"

#include "VeltripDesktop/DesktopScreens.h"
#include "VeltripDesktop/FileManagerBus.h"
#include "VeltripDesktop/FileManagerTitleSetting.h"
#include "VeltripDesktop/FileManagerWindowLocations.h"
#include "VeltripDesktop/FileManagerWindowTitle.h"
#include "VeltripDesktop/ProgramWindowTitles.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/ProcessProgram.h"
#include "VeltripPlatform/XdgPaths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QSocketNotifier>
#include <QUrl>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <libintl.h>
#include <unistd.h>

namespace veltrip {

namespace {

// The call in refreshFinderProcess blocks its thread, so this bounds the stall to one second when
// the bus does not answer.
constexpr std::chrono::milliseconds busTimeout{1000};

// xcb hands out replies allocated with malloc, so they are released with free rather than delete.
// A failed request gives a null reply, which wraps to an empty pointer that callers test.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> wrap(T* reply) {
    return Reply<T>(reply, &std::free);
}

const std::array<const char*, 3> applicationNotificationNames = {"AXFocusedWindowChanged",
                                                                 "AXMainWindowChanged", "AXWindowCreated"};
const std::array<const char*, 6> windowNotificationNames = {"AXWindowMoved",        "AXWindowResized",
                                                            "AXWindowMiniaturized", "AXWindowDeminiaturized",
                                                            "AXUIElementDestroyed", "AXTitleChanged"};

// The comparison is by characters, not by pointer, because name is a std::string.
template <std::size_t N> bool isOneOf(const std::array<const char*, N>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// Every request of a frame read is sent before the first reply is awaited, so a window costs one
// round trip however many properties it takes.
struct FrameCookies {
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t decorations;
    xcb_get_property_cookie_t shadows;
};

// The class name of a WM_CLASS value: instance name, then class name, each ending in a NUL.
std::optional<std::string> classNameOf(const std::optional<std::string>& wmClass) {
    if (!wmClass)
        return std::nullopt;
    const auto end = wmClass->find('\0');
    if (end == std::string::npos)
        return std::nullopt;
    // For "files\0Files\0" the first NUL is at 5 and the second at 11, so five characters from 6
    // are taken: "Files". If the last NUL is missing, the second search gives npos, the count
    // becomes huge, and substr takes the rest of the value.
    std::string name = wmClass->substr(end + 1, wmClass->find('\0', end + 1) - end - 1);
    if (name.empty())
        return std::nullopt;
    return name;
}

std::string fileURI(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

// Owns the xcb connection. Sending (ask, askFrame) is kept apart from awaiting (values, text,
// frame), so that a caller can send requests for many windows before it waits for the first reply.
struct X11FinderHost::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = 0;
    std::string displayName;
    // An atom keeps its number for as long as the server has clients, so each name needs looking
    // up only once per connection.
    std::map<std::string, xcb_atom_t> atoms;

    // xcb_connect returns an object even when it fails, and that object too must be given to
    // xcb_disconnect. The early returns in connect rely on this destructor for it.
    ~Connection() {
        if (xcb != nullptr)
            xcb_disconnect(xcb);
    }

    xcb_atom_t atom(const char* name) {
        const auto found = atoms.find(name);
        if (found != atoms.end())
            return found->second;
        const xcb_atom_t value = XAtom::intern(xcb, name);
        atoms[name] = value;
        return value;
    }

    // Sends without waiting for the property, though the first use of a name also looks up its
    // atom. The length 4096 counts 32-bit units, so at most 4096 windows or atoms, or 16384 bytes
    // of text, come back; anything longer is cut there. The 0 after the connection leaves the
    // property in place.
    xcb_get_property_cookie_t ask(xcb_window_t window, const char* property, xcb_atom_t type = XCB_ATOM_ANY) {
        return xcb_get_property(xcb, 0, window, atom(property), type, 0, 4096);
    }

    // The 32-bit values of a property; none when the window is gone.
    std::optional<std::vector<std::uint32_t>> values(xcb_get_property_cookie_t cookie) {
        auto reply = wrap(xcb_get_property_reply(xcb, cookie, nullptr));
        if (!reply)
            return std::nullopt;
        // A property that is not set still gets a reply, with format 0, and so yields an empty
        // list. Callers such as isMinimized use this to tell a window without the property from a
        // window that is gone.
        std::vector<std::uint32_t> result;
        if (reply->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            // The length is in bytes: 12 bytes make 3 values.
            result.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        return result;
    }

    // The bytes of an 8-bit property, with NULs inside kept because classNameOf splits on them.
    // Unlike values, this gives none for a property that is not set as well as for a window that
    // is gone.
    std::optional<std::string> text(xcb_get_property_cookie_t cookie) {
        auto reply = wrap(xcb_get_property_reply(xcb, cookie, nullptr));
        if (!reply || reply->format != 8)
            return std::nullopt;
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    FrameCookies askFrame(xcb_window_t window);
    std::optional<Rect> frame(const FrameCookies& cookies);

    // The mask replaces the one this connection had on the window, so 0 ends its events without
    // touching what other clients selected. The flush is needed because no reply is awaited that
    // would push the request out. If the window is gone, the error arrives among the events, where
    // handle passes over it.
    void select(xcb_window_t window, std::uint32_t mask) {
        xcb_change_window_attributes(xcb, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(xcb);
    }
};

// An empty displayName means the display named by the environment, and a selfProcessIdentifier of
// 0 means this process. Gives null when the display cannot be opened.
std::unique_ptr<X11FinderHost> X11FinderHost::connect(const std::string& displayName,
                                                      const QString& busConnectionName,
                                                      int selfProcessIdentifier) {
    auto connection = std::make_unique<Connection>();
    int screen = 0;
    connection->xcb = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screen);
    if (xcb_connection_has_error(connection->xcb))
        return nullptr;
    // xcb_connect reports which screen the display name asks for, and its root is reached by
    // stepping through the list: for ":0.1" screen is 1 and the loop advances once.
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection->xcb));
    for (int i = 0; i < screen && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    if (roots.data == nullptr)
        return nullptr;
    connection->root = roots.data->root;
    connection->displayName = displayName;
    return std::unique_ptr<X11FinderHost>(
        new X11FinderHost(std::move(connection), busConnectionName,
                          selfProcessIdentifier != 0 ? selfProcessIdentifier : ::getpid()));
}

X11FinderHost::X11FinderHost(std::unique_ptr<Connection> connection, QString busConnectionName,
                             int selfProcessIdentifier)
    : connection_(std::move(connection)), busConnectionName_(std::move(busConnectionName)),
      selfProcessIdentifier_(selfProcessIdentifier) {
    // Selected before the client list and the active window are first read, so that a change made
    // in between arrives as an event instead of being lost.
    connection_->select(connection_->root, XCB_EVENT_MASK_PROPERTY_CHANGE);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_->xcb), QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });

    // A name given here must belong to a connection already made under it; otherwise the bus
    // counts as not connected and no file manager is found.
    QDBusConnection bus =
        busConnectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busConnectionName_);
    finderWatcher_ =
        new QDBusServiceWatcher(FileManagerBus::service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    QObject::connect(finderWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this] { refreshFinderProcess(); });
    refreshFinderProcess();

    // Windows that are already open count as known, so the first change of the client list does
    // not announce them as created.
    const auto clients =
        connection_->values(connection_->ask(connection_->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW));
    if (clients)
        knownClients_.insert(clients->begin(), clients->end());
    lastActive_ = activeWindow();
    if (lastActive_)
        lastActiveProcess_ = processOf(*lastActive_);
    // The replies above may have brought events into xcb's own queue, and the socket notifier does
    // not fire for those.
    takeQueuedEvents();
}

X11FinderHost::~X11FinderHost() = default;

// Everything known about the file manager is cleared before the bus is asked, so each early return
// leaves a consistent state of no file manager: no process, 0 for reads, and kind other. The bus
// answers with an error when nobody owns the name.
void X11FinderHost::refreshFinderProcess() {
    QDBusConnection bus =
        busConnectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busConnectionName_);
    finderProcess_.reset();
    // These answers were comparisons with the previous process and mean nothing for the next one.
    finderProgramProcesses_.clear();
    finderProcessForReads_ = 0;
    finderKind_ = FileManagerKind::other;
    if (!bus.isConnected())
        return;
    QDBusMessage ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    ask << QString(FileManagerBus::service);
    const QDBusMessage reply = bus.call(ask, QDBus::Block, static_cast<int>(busTimeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    finderProcess_ = static_cast<int>(reply.arguments().front().toUInt());
    finderProcessForReads_ = *finderProcess_;
    finderKind_ = fileManagerKindOfProcess(*finderProcess_);
}

// Events that replies brought in are queued inside xcb, where the socket notifier never sees
// them: every query hands them on to the main loop.
void X11FinderHost::takeQueuedEvents() {
    // This poll takes only what xcb has already read and does not touch the socket, so it cannot
    // block or bring in more.
    while (auto* event = xcb_poll_for_queued_event(connection_->xcb))
        queued_.emplace_back(reinterpret_cast<std::uint8_t*>(event), &std::free);
    // One posted call is enough for any number of queries, and drainPosted_ keeps it to one. The
    // call is queued rather than direct so that no notification handler runs in the middle of a
    // query.
    if (!queued_.empty() && !drainPosted_) {
        drainPosted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { readEvents(); }, Qt::QueuedConnection);
    }
}

void X11FinderHost::readEvents() {
    // Cleared before any event is handled, so that queries made by handlers can post another call
    // for events that this one may miss.
    drainPosted_ = false;
    while (auto* event = xcb_poll_for_event(connection_->xcb))
        queued_.emplace_back(reinterpret_cast<std::uint8_t*>(event), &std::free);
    while (!queued_.empty()) {
        // The event leaves the queue before it is handled, because a handler may query the host,
        // and takeQueuedEvents then appends to the same queue.
        auto event = std::move(queued_.front());
        queued_.pop_front();
        handle(event.get());
        // Handling an event often awaits replies, and these can bring in further events. They go
        // behind those already waiting, which keeps the order of arrival.
        while (auto* more = xcb_poll_for_queued_event(connection_->xcb))
            queued_.emplace_back(reinterpret_cast<std::uint8_t*>(more), &std::free);
    }
}

std::optional<FinderHost::WindowID> X11FinderHost::activeWindow() {
    const auto value =
        connection_->values(connection_->ask(connection_->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW));
    // Window managers write 0 when no window has the focus; that, an unset property and a failed
    // read all give none.
    if (!value || value->empty() || value->front() == 0)
        return std::nullopt;
    return value->front();
}

// The id is the one the client wrote on its own window, so there is none for clients that do not
// set it.
std::optional<int> X11FinderHost::processOf(WindowID window) {
    const auto value = connection_->values(connection_->ask(window, "_NET_WM_PID", XCB_ATOM_CARDINAL));
    if (!value || value->empty())
        return std::nullopt;
    return static_cast<int>(value->front());
}

std::vector<FinderHost::WindowID> X11FinderHost::stackingTopDown() {
    auto value = connection_->values(
        connection_->ask(connection_->root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW));
    if (!value)
        return {};
    // The window manager lists windows from the bottom up: 10, 20, 30 becomes 30, 20, 10, topmost
    // first.
    std::reverse(value->begin(), value->end());
    return *value;
}

// Asks for every window's process before reading the first answer, so the requests overlap instead
// of costing a round trip each. Only the process is checked: minimised windows and desktop windows
// that the file manager owns are included, and the stacking order is kept.
std::vector<FinderHost::WindowID> X11FinderHost::finderWindowsTopDown() {
    if (!finderProcess_)
        return {};
    const auto stack = stackingTopDown();
    std::vector<xcb_get_property_cookie_t> cookies;
    for (const WindowID window : stack)
        cookies.push_back(connection_->ask(window, "_NET_WM_PID", XCB_ATOM_CARDINAL));
    std::vector<WindowID> windows;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const auto pid = connection_->values(cookies[i]);
        if (pid && !pid->empty() && isFinderProcess(static_cast<int>(pid->front())))
            windows.push_back(stack[i]);
    }
    return windows;
}

// Compares programs through ProcessProgram rather than process ids, so a window need not belong to
// the very process that owns the bus name. Answers are kept per process id until the owner of the
// name or the client list changes. Without a process or a file manager the answer is no.
bool X11FinderHost::isFinderProcess(std::optional<int> process) {
    if (!process || !finderProcess_)
        return false;
    const auto known = finderProgramProcesses_.find(*process);
    if (known != finderProgramProcesses_.end())
        return known->second;
    const bool same = ProcessProgram::sameAs(*process, *finderProcess_);
    finderProgramProcesses_.emplace(*process, same);
    return same;
}

// A window that is gone and a window without the property both give an empty list. Where the
// difference matters, values is used directly.
std::vector<std::uint32_t> X11FinderHost::atomsOf(WindowID window, const char* property) {
    return connection_->values(connection_->ask(window, property, XCB_ATOM_ATOM))
        .value_or(std::vector<std::uint32_t>{});
}

bool X11FinderHost::hasState(WindowID window, const char* state) {
    const auto states = atomsOf(window, "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), connection_->atom(state)) != states.end();
}

std::optional<std::string> X11FinderHost::windowClass(WindowID window) {
    return classNameOf(connection_->text(connection_->ask(window, "WM_CLASS", XCB_ATOM_STRING)));
}

// Climbs from the window to its ancestor directly under the root: client 30 inside 20 under the
// root gives 20, and a client without a decoration gives itself. Each step costs a round trip, and
// the climb ends after 16. If a query fails, the last window reached is returned.
FinderHost::WindowID X11FinderHost::decorationOf(WindowID window) {
    WindowID current = window;
    for (int depth = 0; depth < 16; ++depth) {
        auto tree =
            wrap(xcb_query_tree_reply(connection_->xcb, xcb_query_tree(connection_->xcb, current), nullptr));
        if (!tree || tree->parent == connection_->root || tree->parent == 0)
            return current;
        current = tree->parent;
    }
    return current;
}

std::optional<int> X11FinderHost::finderProcessIdentifier() {
    return finderProcess_;
}

bool X11FinderHost::isFinderActive() {
    const auto active = activeWindow();
    const bool result = active && isFinderProcess(processOf(*active));
    // Comes after the last reply is read, since any reply can bring in events that would otherwise
    // lie in xcb unnoticed.
    takeQueuedEvents();
    return result;
}

bool X11FinderHost::isFinderHidden() {
    const auto windows = finderWindowsTopDown();
    // Hidden means that every window is minimised. The test for an empty list is needed because
    // all_of is true for no windows at all.
    const bool result =
        !windows.empty() && std::all_of(windows.begin(), windows.end(), [this](WindowID window) {
            return hasState(window, "_NET_WM_STATE_HIDDEN");
        });
    takeQueuedEvents();
    return result;
}

bool X11FinderHost::isSelfActive() {
    const auto active = activeWindow();
    // A window without a process id compares unequal to the number, so it never counts as this
    // application's own.
    const bool result = active && processOf(*active) == selfProcessIdentifier_;
    takeQueuedEvents();
    return result;
}

std::optional<std::string> X11FinderHost::frontmostApplication() {
    std::optional<std::string> result;
    if (const auto active = activeWindow())
        result = applicationOf(*active);
    takeQueuedEvents();
    return result;
}

// The file manager is tested first, then this application; any other window is known by its class
// name, which may be missing. It does not hand on queued events itself: frontmostApplication does
// so afterwards, and readEvents does while events are handled.
std::optional<std::string> X11FinderHost::applicationOf(WindowID window) {
    const auto pid = processOf(window);
    if (isFinderProcess(pid))
        return finderBundleIdentifier;
    if (pid == selfProcessIdentifier_)
        return SharedPaths::appBundleID;
    return windowClass(window);
}

// True when a window manager that follows the EWMH conventions is running, since the other queries
// read the properties it maintains.
bool X11FinderHost::isAccessibilityTrusted() {
    const auto check =
        connection_->values(connection_->ask(connection_->root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW));
    bool result = false;
    if (check && !check->empty()) {
        // The root names a check window, and that window must name itself: if the root says 50,
        // window 50 must also say 50. A value left behind by a window manager that has ended fails
        // this, because its window is gone or does not carry the property.
        const auto own = connection_->values(
            connection_->ask(check->front(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW));
        result = own && !own->empty() && own->front() == check->front();
    }
    takeQueuedEvents();
    return result;
}

// Prefers the active window if it is the file manager's, then the one that was active last if it
// is still open, then the topmost. The answer therefore stays steady while another application has
// the focus. Without a file manager the result is cannotComplete; with one that has no windows it
// is noValue.
FinderHost::WindowRead X11FinderHost::focusedWindow() {
    WindowRead read{std::nullopt, cannotComplete};
    if (finderProcess_) {
        const auto windows = finderWindowsTopDown();
        const auto active = activeWindow();
        const auto isFinders = [&](std::optional<WindowID> window) {
            return window && std::find(windows.begin(), windows.end(), *window) != windows.end();
        };
        // activeWindowChanged compares against this same field, so a window recorded here is not
        // announced there as newly focused.
        if (isFinders(active))
            lastActiveFinderWindow_ = active;
        if (isFinders(lastActiveFinderWindow_))
            read = {lastActiveFinderWindow_, success};
        else if (!windows.empty())
            read = {windows.front(), success};
        else
            read = {std::nullopt, noValue};
    }
    takeQueuedEvents();
    return read;
}

// The topmost file manager window that is not minimised. When all are minimised, or there are
// none, the result is noValue; without a file manager it is cannotComplete.
FinderHost::WindowRead X11FinderHost::mainWindow() {
    WindowRead read{std::nullopt, finderProcess_ ? noValue : cannotComplete};
    for (const WindowID window : finderWindowsTopDown()) {
        if (!hasState(window, "_NET_WM_STATE_HIDDEN")) {
            read = {window, success};
            break;
        }
    }
    takeQueuedEvents();
    return read;
}

std::vector<FinderHost::WindowID> X11FinderHost::windows() {
    auto result = finderWindowsTopDown();
    takeQueuedEvents();
    return result;
}

std::optional<bool> X11FinderHost::isMinimized(WindowID window) {
    const auto states = connection_->values(connection_->ask(window, "_NET_WM_STATE", XCB_ATOM_ATOM));
    takeQueuedEvents();
    // None means the window is gone, whereas a window with no states set gets a plain false below.
    if (!states)
        return std::nullopt;
    return std::find(states->begin(), states->end(), connection_->atom("_NET_WM_STATE_HIDDEN")) !=
           states->end();
}

std::optional<bool> X11FinderHost::isFullScreen(WindowID window) {
    const auto states = connection_->values(connection_->ask(window, "_NET_WM_STATE", XCB_ATOM_ATOM));
    takeQueuedEvents();
    if (!states)
        return std::nullopt;
    return std::find(states->begin(), states->end(), connection_->atom("_NET_WM_STATE_FULLSCREEN")) !=
           states->end();
}

// Translating the window's own corner 0,0 gives its place on the root. The position in the
// geometry reply is relative to the parent, often a decoration window, so frame uses only the size
// from there.
FrameCookies X11FinderHost::Connection::askFrame(xcb_window_t window) {
    return {xcb_get_geometry(xcb, window), xcb_translate_coordinates(xcb, window, root, 0, 0),
            ask(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL),
            ask(window, "_GTK_FRAME_EXTENTS", XCB_ATOM_CARDINAL)};
}

// The visible rectangle: decorations drawn around the client are added, and shadows the client
// draws inside its own window are taken off. A client at 100,130 of 800x600 with decorations
// 1,1,30,1 gives 99,100 and 802x631. One at 80,80 of 840x640 with shadows of 20 on each side gives
// 100,100 and 800x600.
std::optional<Rect> X11FinderHost::Connection::frame(const FrameCookies& cookies) {
    auto geometry = wrap(xcb_get_geometry_reply(xcb, cookies.geometry, nullptr));
    auto position = wrap(xcb_translate_coordinates_reply(xcb, cookies.position, nullptr));
    // These replies are collected before the return below, because xcb keeps an uncollected reply
    // in memory.
    const auto decorations = values(cookies.decorations);
    const auto shadows = values(cookies.shadows);
    if (!geometry || !position)
        return std::nullopt;
    // left, right, top, bottom
    std::array<double, 4> outside{}, inside{};
    // A missing property, or one without exactly four values, leaves zeros, so it does not alter
    // the rectangle.
    if (decorations && decorations->size() == 4)
        std::copy(decorations->begin(), decorations->end(), outside.begin());
    if (shadows && shadows->size() == 4)
        std::copy(shadows->begin(), shadows->end(), inside.begin());
    return Rect{position->dst_x - outside[0] + inside[0], position->dst_y - outside[2] + inside[2],
                geometry->width + outside[0] + outside[1] - inside[0] - inside[1],
                geometry->height + outside[2] + outside[3] - inside[2] - inside[3]};
}

std::optional<Rect> X11FinderHost::frame(WindowID window) {
    auto result = connection_->frame(connection_->askFrame(window));
    takeQueuedEvents();
    return result;
}

std::optional<std::string> X11FinderHost::title(WindowID window) {
    auto name = connection_->text(connection_->ask(window, "_NET_WM_NAME", connection_->atom("UTF8_STRING")));
    // WM_NAME is the older property, asked for with any type, and its bytes are returned as they
    // are, without conversion to UTF-8. It also steps in when the newer name is set but empty.
    if (!name || name->empty())
        name = connection_->text(connection_->ask(window, "WM_NAME"));
    takeQueuedEvents();
    return name;
}

// The folder is worked out from the title according to the kind of file manager, since no window
// property is read for it. Titles from which no folder can be read give none; folderlessView takes
// the other result of the same reading.
std::optional<std::string> X11FinderHost::document(WindowID window) {
    const auto name = title(window);
    if (!name)
        return std::nullopt;
    const auto folder = FileManagerWindowTitle::read(finderKind_, *name, FileSystem::isDirectory).folder;
    if (!folder)
        return std::nullopt;
    return fileURI(*folder);
}

std::optional<FolderlessView> X11FinderHost::folderlessView(WindowID window) {
    const auto name = title(window);
    if (!name)
        return std::nullopt;
    return FileManagerWindowTitle::read(finderKind_, *name, FileSystem::isDirectory).folderless;
}

// The name of the first type listed, as a client lists its types in order of preference. isDesktop
// searches the whole list instead.
std::optional<std::string> X11FinderHost::subrole(WindowID window) {
    const auto types = atomsOf(window, "_NET_WM_WINDOW_TYPE");
    std::optional<std::string> result;
    if (!types.empty()) {
        auto name = wrap(xcb_get_atom_name_reply(
            connection_->xcb, xcb_get_atom_name(connection_->xcb, types.front()), nullptr));
        // The name in the reply does not end in a NUL, so its length has to be passed along.
        if (name)
            result = std::string(xcb_get_atom_name_name(name.get()),
                                 static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
    }
    takeQueuedEvents();
    return result;
}

bool X11FinderHost::isDesktop(WindowID window) {
    const auto types = atomsOf(window, "_NET_WM_WINDOW_TYPE");
    const bool result = std::find(types.begin(), types.end(),
                                  connection_->atom("_NET_WM_WINDOW_TYPE_DESKTOP")) != types.end();
    takeQueuedEvents();
    return result;
}

// Lists the windows visible on the current desktop, topmost first. None means that the stacking
// list could not be read; an empty list means that nothing qualifies.
std::optional<std::vector<FinderHost::WindowListEntry>> X11FinderHost::windowList() {
    auto stack = connection_->values(
        connection_->ask(connection_->root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW));
    if (!stack) {
        takeQueuedEvents();
        return std::nullopt;
    }
    std::reverse(stack->begin(), stack->end());
    const auto currentDesktop =
        connection_->values(connection_->ask(connection_->root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL));
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t type, state, pid, desktop, windowClass;
        FrameCookies frame;
    };
    std::vector<Cookies> cookies;
    // Ten requests go out for each window before any reply is read, so the time hardly grows with
    // the number of windows. The order must match the stacking list, because the loop below pairs
    // the two by index.
    for (const WindowID window : *stack) {
        cookies.push_back({xcb_get_window_attributes(connection_->xcb, window),
                           connection_->ask(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM),
                           connection_->ask(window, "_NET_WM_STATE", XCB_ATOM_ATOM),
                           connection_->ask(window, "_NET_WM_PID", XCB_ATOM_CARDINAL),
                           connection_->ask(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
                           connection_->ask(window, "WM_CLASS", XCB_ATOM_STRING),
                           connection_->askFrame(window)});
    }
    const xcb_atom_t desktopType = connection_->atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t dockType = connection_->atom("_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t hidden = connection_->atom("_NET_WM_STATE_HIDDEN");
    const xcb_atom_t above = connection_->atom("_NET_WM_STATE_ABOVE");
    std::vector<WindowListEntry> entries;
    for (std::size_t i = 0; i < stack->size(); ++i) {
        const Cookies& c = cookies[i];
        // Every reply for this window is collected before any test can skip it; otherwise the
        // skipped ones would pile up inside xcb.
        auto attributes = wrap(xcb_get_window_attributes_reply(connection_->xcb, c.attributes, nullptr));
        const auto types = connection_->values(c.type).value_or(std::vector<std::uint32_t>{});
        const auto states = connection_->values(c.state).value_or(std::vector<std::uint32_t>{});
        const auto pid = connection_->values(c.pid).value_or(std::vector<std::uint32_t>{});
        const auto desktop = connection_->values(c.desktop).value_or(std::vector<std::uint32_t>{});
        const auto className = connection_->text(c.windowClass);
        const auto bounds = connection_->frame(c.frame);
        const auto has = [](const std::vector<std::uint32_t>& list, xcb_atom_t value) {
            return std::find(list.begin(), list.end(), value) != list.end();
        };
        // A window closed since the list was read has no attributes or bounds and drops out here.
        // Viewable also requires that every ancestor is mapped, so a client inside an unmapped
        // decoration is left out.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !bounds ||
            has(states, hidden) || has(types, desktopType))
            continue;
        // 0xFFFFFFFF marks a window shown on all desktops. With desktop 0 current, a window on 1
        // is skipped, while one with no desktop set, or any window when the current desktop is
        // unknown, is kept.
        if (!desktop.empty() && desktop.front() != 0xFFFFFFFF && currentDesktop && !currentDesktop->empty() &&
            desktop.front() != currentDesktop->front())
            continue;
        WindowListEntry entry{(*stack)[i], {}, 0, *bounds};
        const std::optional<int> owner =
            pid.empty() ? std::nullopt : std::optional<int>(static_cast<int>(pid.front()));
        // The same order as in applicationOf, so that both give a window to the same owner.
        if (isFinderProcess(owner))
            entry.ownerName = finderOwnerName;
        else if (owner == selfProcessIdentifier_)
            entry.ownerName = selfOwnerName;
        else
            entry.ownerName = classNameOf(className).value_or("");
        // The dock type is tested first, so a dock that is also kept above others gets 20, not 3.
        // Ordinary windows keep the 0 set when the entry was made.
        if (has(types, dockType))
            entry.layer = 20;
        else if (has(states, above))
            entry.layer = 3;
        entries.push_back(std::move(entry));
    }
    takeQueuedEvents();
    return entries;
}

std::vector<FinderHost::Screen> X11FinderHost::screens() {
    return DesktopScreens::current();
}

// File managers with a title setting are read through their window titles, and the rest are asked
// over the bus, the only way to which the timeout applies. Both ways use the display's name rather
// than connection_, so no events are left to hand on here.
std::optional<std::string> X11FinderHost::frontWindowFolderURL(std::chrono::milliseconds timeout) {
    QDBusConnection bus =
        busConnectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busConnectionName_);
    const FileManagerKind kind = finderKind_;
    if (FileManagerTitleSetting::exists(kind)) {
        const auto titles = ProgramWindowTitles::read(connection_->displayName, finderProcessForReads_);
        // Only the first title counts: if it yields no folder, the titles after it are not tried.
        const auto name = titles.empty() ? std::nullopt : std::optional<std::string>(titles.front());
        if (!name)
            return std::nullopt;
        if (const auto folder = FileManagerWindowTitle::read(kind, *name, FileSystem::isDirectory).folder)
            return fileURI(*folder);
        // Nemo names the home folder "Home" (in the user's language) even with full paths on; with
        // them off, a folder of that name would be mistaken for it.
        if (kind == FileManagerKind::nemo && *name == ::dgettext("nemo", "Home") &&
            FileManagerTitleSetting::isOn(kind, bus) == true)
            return fileURI(XdgPaths::home());
        return std::nullopt;
    }
    const auto openWindows = FileManagerWindowLocations::read(bus, timeout);
    if (!openWindows)
        return std::nullopt;
    return FileManagerWindowLocations::frontLocation(
        *openWindows, FileManagerWindowLocations::readWindowStack(connection_->displayName));
}

// An earlier observation ends even if the new one is then refused. Only the current file manager
// process is accepted, so an id obtained before a restart gives cannotComplete.
int X11FinderHost::startObserving(int processIdentifier, NotificationHandler handler) {
    stopObserving();
    if (!finderProcess_ || *finderProcess_ != processIdentifier)
        return cannotComplete;
    observedProcess_ = processIdentifier;
    notificationHandler_ = std::move(handler);
    return success;
}

void X11FinderHost::stopObserving() {
    // Events are switched off while the entries still exist, because the decoration ids are kept
    // only there.
    for (const auto& [window, observed] : observedWindows_) {
        connection_->select(window, 0);
        if (observed.decoration != window)
            connection_->select(observed.decoration, 0);
    }
    observedWindows_.clear();
    applicationNotifications_.clear();
    // From here on, adding a notification gives cannotComplete until startObserving succeeds
    // again.
    observedProcess_.reset();
    notificationHandler_ = nullptr;
}

int X11FinderHost::addApplicationNotification(const std::string& name) {
    if (!observedProcess_)
        return cannotComplete;
    if (!isOneOf(applicationNotificationNames, name))
        return notificationUnsupported;
    return applicationNotifications_.insert(name).second ? success : notificationAlreadyRegistered;
}

void X11FinderHost::removeApplicationNotification(const std::string& name) {
    applicationNotifications_.erase(name);
}

// The first name added for a window sets up its entry and event masks; later names only join the
// set. A name added twice is reported as already registered and changes nothing.
int X11FinderHost::addWindowNotification(WindowID window, const std::string& name) {
    if (!observedProcess_)
        return cannotComplete;
    if (!isOneOf(windowNotificationNames, name))
        return notificationUnsupported;
    auto found = observedWindows_.find(window);
    if (found == observedWindows_.end()) {
        // The frame and the hidden flag are the baseline that later events are compared with.
        // Without a frame the window is gone and there is nothing to observe.
        const auto current = frame(window);
        if (!current)
            return cannotComplete;
        ObservedWindow observed;
        observed.frame = current;
        observed.hidden = hasState(window, "_NET_WM_STATE_HIDDEN");
        observed.decoration = decorationOf(window);
        // Structure events report moves, resizes, unmapping and destruction; property events
        // report changes of state and title.
        connection_->select(window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        // The window manager moves its decoration window; the client inside may not hear of it.
        if (observed.decoration != window)
            connection_->select(observed.decoration, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        found = observedWindows_.emplace(window, std::move(observed)).first;
        takeQueuedEvents();
    }
    return found->second.names.insert(name).second ? success : notificationAlreadyRegistered;
}

// The window's events stay selected until its last name is removed, and then the masks on it and
// its decoration are cleared and the entry goes. An unknown window or name is ignored.
void X11FinderHost::removeWindowNotification(WindowID window, const std::string& name) {
    const auto found = observedWindows_.find(window);
    if (found == observedWindows_.end())
        return;
    found->second.names.erase(name);
    if (!found->second.names.empty())
        return;
    connection_->select(window, 0);
    if (found->second.decoration != window)
        connection_->select(found->second.decoration, 0);
    observedWindows_.erase(found);
}

// There is one handler, and a new one replaces it. It is independent of startObserving and
// stopObserving, so activations are reported even while nothing is observed.
void X11FinderHost::onApplicationActivated(ActivationHandler handler) {
    activationHandler_ = std::move(handler);
}

// If a handler stops the observation, the calls its caller still had to make end here without
// effect.
void X11FinderHost::notify(const std::string& name) {
    if (notificationHandler_)
        notificationHandler_(name);
}

void X11FinderHost::activeWindowChanged() {
    const auto active = activeWindow();
    lastActive_ = active;
    // While the focus passes between windows no window is active: that activates no application.
    if (!active)
        return;
    const auto process = processOf(*active);
    // lastActiveProcess_ keeps its value while no window is active. Focus going from process 40
    // through none to another window of 40 is no change, while 40, none, 50 activates 50.
    const bool applicationChanged = process != lastActiveProcess_;
    lastActiveProcess_ = process;
    // The application of the window that became active, not of whatever is active by now.
    if (applicationChanged && activationHandler_)
        activationHandler_(applicationOf(*active));
    // Compared by window, not by process, so a switch between two file manager windows is
    // announced although the application stays the same. The field outlasts a visit to another
    // application, so returning to the same window is not announced.
    if (active && isFinderProcess(process) && active != lastActiveFinderWindow_) {
        lastActiveFinderWindow_ = active;
        if (applicationNotifications_.count("AXFocusedWindowChanged") > 0)
            notify("AXFocusedWindowChanged");
    }
}

void X11FinderHost::clientListChanged() {
    const auto clients =
        connection_->values(connection_->ask(connection_->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW));
    if (!clients)
        return;
    std::vector<WindowID> added;
    // With 1 and 2 known and a list of 1, 2 and 5, only 5 is new.
    for (const WindowID window : *clients)
        if (knownClients_.count(window) == 0)
            added.push_back(window);
    // Updated even when nobody asked for created windows, so that someone who registers later is
    // not told of windows opened before.
    knownClients_ = std::set<WindowID>(clients->begin(), clients->end());
    // A process id may be taken again by another program once its windows are gone.
    finderProgramProcesses_.clear();
    if (applicationNotifications_.count("AXWindowCreated") == 0)
        return;
    for (const WindowID window : added)
        if (isFinderProcess(processOf(window)))
            notify("AXWindowCreated");
}

// Reads the frame afresh and compares it with the stored one, so an event that changed neither
// place nor size, such as a restacking, causes no notification.
void X11FinderHost::windowChanged(WindowID window) {
    const auto found = observedWindows_.find(window);
    if (found == observedWindows_.end())
        return;
    const auto current = frame(window);
    if (!current)
        return;
    const auto previous = found->second.frame;
    // Stored before any handler runs, so the next event is measured from here whatever the handler
    // does.
    found->second.frame = current;
    const bool moved = !previous || previous->x != current->x || previous->y != current->y;
    const bool resized =
        !previous || previous->width != current->width || previous->height != current->height;
    // The entry can go while the handler runs.
    const std::set<std::string> names = found->second.names;
    // One change can send both: dragging the left edge alters x and the width.
    if (moved && names.count("AXWindowMoved") > 0)
        notify("AXWindowMoved");
    if (resized && names.count("AXWindowResized") > 0)
        notify("AXWindowResized");
}

void X11FinderHost::handle(const std::uint8_t* event) {
    // The top bit marks an event sent by another client rather than the server. Window managers
    // send configure events that way, so the bit is dropped and both sorts are handled alike.
    switch (event[0] & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window == connection_->root) {
            if (property->atom == connection_->atom("_NET_ACTIVE_WINDOW"))
                activeWindowChanged();
            else if (property->atom == connection_->atom("_NET_CLIENT_LIST"))
                clientListChanged();
            return;
        }
        const auto found = observedWindows_.find(property->window);
        if (found == observedWindows_.end())
            return;
        if (property->atom == connection_->atom("_NET_WM_STATE")) {
            // The event says only that the property changed, so the state is read again. Other
            // states, such as maximised, share this property, and the comparison with the stored
            // flag filters them out.
            const bool hidden = hasState(property->window, "_NET_WM_STATE_HIDDEN");
            const auto again = observedWindows_.find(property->window);
            if (again == observedWindows_.end() || hidden == again->second.hidden)
                return;
            again->second.hidden = hidden;
            const char* name = hidden ? "AXWindowMiniaturized" : "AXWindowDeminiaturized";
            if (again->second.names.count(name) > 0)
                notify(name);
        } else if (property->atom == connection_->atom("_NET_WM_NAME") ||
                   property->atom == XCB_ATOM_WM_NAME) {
            // Either property counts, since title reads both.
            if (found->second.names.count("AXTitleChanged") > 0)
                notify("AXTitleChanged");
        }
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        for (const auto& [window, observed] : observedWindows_) {
            if (configure->window == window || configure->window == observed.decoration) {
                // The handler may add or remove observed windows, which could invalidate this
                // loop, so it returns straight afterwards. The decoration is matched too, but the
                // window reported is the client inside it.
                windowChanged(window);
                return;
            }
        }
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        auto found = observedWindows_.find(unmap->window);
        // An event the window reports about itself names it in both fields. Copies delivered
        // through a parent differ and are passed over.
        if (found == observedWindows_.end() || unmap->event != unmap->window)
            return;
        // Window managers unmap the windows they minimise; the state says which it was.
        const bool hidden = hasState(unmap->window, "_NET_WM_STATE_HIDDEN");
        found = observedWindows_.find(unmap->window);
        if (found == observedWindows_.end())
            return;
        if (hidden) {
            // The change of state may already have been handled under XCB_PROPERTY_NOTIFY.
            // Whichever event comes first sets the flag and notifies, and the other stops here.
            if (found->second.hidden)
                return;
            found->second.hidden = true;
            if (found->second.names.count("AXWindowMiniaturized") > 0)
                notify("AXWindowMiniaturized");
        } else if (found->second.names.count("AXUIElementDestroyed") > 0) {
            notify("AXUIElementDestroyed");
        }
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        const auto found = observedWindows_.find(destroy->window);
        if (found == observedWindows_.end() || destroy->event != destroy->window)
            return;
        // Read before the entry is erased, which invalidates the iterator. The entry goes before
        // the handler is called, so the handler finds the window already forgotten.
        const bool told = found->second.names.count("AXUIElementDestroyed") > 0;
        observedWindows_.erase(found);
        if (told)
            notify("AXUIElementDestroyed");
        return;
    }
    // Errors from requests that await no reply also arrive here, with type 0, for example when
    // select names a window that is already gone.
    default:
        return;
    }
}

} // namespace veltrip
