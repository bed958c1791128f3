#include "VeltripDesktop/X11FinderSelectionReader.h"
#include "VeltripDesktop/XAtom.h"

#include "VeltripDesktop/FileManagerBus.h"

#include "VeltripCore/Shuttle/ClipboardFileList.h"
#include "VeltripPlatform/ProcessProgram.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

namespace veltrip {

namespace {

constexpr const char* uriListFormat = "text/uri-list";
constexpr const char* gnomeCopiedFilesFormat = "x-special/gnome-copied-files";
// Not formats: Qt makes up the first from image formats, and lists the others, which only the
// selection protocol itself uses, as they come.
const QStringList notFormats{"application/x-qt-image", "TARGETS", "MULTIPLE",         "TIMESTAMP",
                             "SAVE_TARGETS",           "DELETE",  "INSERT_SELECTION", "INSERT_PROPERTY"};

// How long the file manager's window may take to become active when asked to; a busy desktop takes
// over a second, and only a window manager that refuses makes anyone wait this long.
constexpr int activationTimeoutMilliseconds = 3000;
constexpr int pollMilliseconds = 10;
// After the pong: the owner change travels to the app on its own, and a toolkit may answer the ping
// as it reads it, before it has handled the keystroke read with it. On a busy machine both trail by
// about as long as the pong took, so the wait grows with that.
constexpr qint64 pongGraceMilliseconds = 150;

std::vector<std::uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type) {
    std::vector<std::uint32_t> values;
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 65536), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

std::optional<Display> applicationDisplay() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return std::nullopt;
    return Display{x11->connection(), xcb_setup_roots_iterator(xcb_get_setup(x11->connection())).data->root};
}

std::optional<xcb_window_t> activeWindow(const Display& display) {
    const auto values = cardinals(display.connection, display.root,
                                  XAtom::intern(display.connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (values.empty() || values.front() == XCB_NONE)
        return std::nullopt;
    return values.front();
}

// Whether the keyboard's focus is on the window or inside it. A window manager names the active
// window when it has handled the focus change, and a busy one still names the old window for a
// while after another took the focus: a keystroke sent on its word alone would reach that other
// window (a terminal would take the copy keystroke as an interrupt).
bool holdsFocus(const Display& display, xcb_window_t window) {
    auto* focus =
        xcb_get_input_focus_reply(display.connection, xcb_get_input_focus(display.connection), nullptr);
    xcb_window_t current = focus != nullptr ? focus->focus : xcb_window_t(XCB_NONE);
    std::free(focus);
    while (current != XCB_NONE && current != XCB_INPUT_FOCUS_POINTER_ROOT && current != display.root) {
        if (current == window)
            return true;
        auto* tree =
            xcb_query_tree_reply(display.connection, xcb_query_tree(display.connection, current), nullptr);
        current = tree != nullptr ? tree->parent : xcb_window_t(XCB_NONE);
        std::free(tree);
    }
    return false;
}

bool isActive(const Display& display, xcb_window_t window) {
    return activeWindow(display) == window && holdsFocus(display, window);
}

// Asks the window manager, as a pager would, to make the window active.
void requestActivation(const Display& display, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = XAtom::intern(display.connection, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(display.connection, 0, display.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(display.connection);
}

// Every format the clipboard holds, with its bytes, to put back later.
std::vector<std::pair<QString, QByteArray>> clipboardContents() {
    std::vector<std::pair<QString, QByteArray>> contents;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr)
        return contents;
    for (const QString& format : data->formats()) {
        if (!notFormats.contains(format))
            contents.emplace_back(format, data->data(format));
    }
    return contents;
}

void restoreClipboard(const std::vector<std::pair<QString, QByteArray>>& contents) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (contents.empty()) {
        clipboard->clear();
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : contents)
        data->setData(format, bytes);
    clipboard->setMimeData(data);
}

bool holdsFileList(const QMimeData* data) {
    return data != nullptr && (data->hasFormat(uriListFormat) || data->hasFormat(gnomeCopiedFilesFormat));
}

FinderSelectionResult readCopiedFiles() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!holdsFileList(data))
        return FinderSelectionResult::selection({});
    const bool uriList = data->hasFormat(uriListFormat);
    QElapsedTimer elapsed;
    elapsed.start();
    const QByteArray bytes = data->data(uriList ? uriListFormat : gnomeCopiedFilesFormat);
    // The read gives up after the timeout with nothing; an owner that refuses answers at once.
    if (bytes.isEmpty() && elapsed.elapsed() >= (FinderSelectionReader::timeoutSeconds * 1000) * 9 / 10)
        return FinderSelectionResult::error(FinderSelectionReader::timeoutError,
                                            "The file manager did not hand over its selection in time.");
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return FinderSelectionResult::selection(uriList ? ClipboardFileList::fromURIList(text)
                                                    : ClipboardFileList::fromGnomeCopiedFiles(text));
}

// Waits for the file manager to answer a copy keystroke. A file manager with a selection takes the
// clipboard while it handles the keystroke; one without leaves it alone. To tell the second from a
// file manager that is only slow, the window is pinged (_NET_WM_PING) right behind the keystroke: a
// toolkit handles its events in order, so once the pong is back the keystroke has been handled, and
// a clipboard still unclaimed a moment later means nothing is selected. Without a pong the full
// bound decides. A copy that comes after the answer still gets the clipboard put back, unless a
// newer read has saved the clipboard since.
class CopyWatch final : public QObject {
public:
    CopyWatch(QObject* parent, const Display& display, xcb_window_t window, std::chrono::milliseconds bound,
              std::vector<std::pair<QString, QByteArray>> saved,
              std::function<void(FinderSelectionResult)> done)
        : QObject(parent), saved_(std::move(saved)), done_(std::move(done)) {
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                // Out of the window system's event delivery, which told of the new owner.
                QTimer::singleShot(0, this, [this] { clipboardTaken(); });
        });
        bound_.setSingleShot(true);
        connect(&bound_, &QTimer::timeout, this, [this] {
            answer(FinderSelectionResult::selection({}));
            deleteLater();
        });
        bound_.start(bound);
        grace_.setSingleShot(true);
        connect(&grace_, &QTimer::timeout, this, [this] { answer(FinderSelectionResult::selection({})); });
        ping(display, window);
    }
    ~CopyWatch() override {
        if (ping_ != nullptr)
            xcb_disconnect(ping_);
    }

    bool answered() const { return answered_; }

private:
    void ping(const Display& display, xcb_window_t window) {
        const xcb_atom_t protocols = XAtom::intern(display.connection, "WM_PROTOCOLS");
        const xcb_atom_t pingAtom = XAtom::intern(display.connection, "_NET_WM_PING");
        const auto supported = cardinals(display.connection, window, protocols, XCB_ATOM_ATOM);
        if (std::find(supported.begin(), supported.end(), pingAtom) == supported.end())
            return;
        // The server has handed the keystroke to the file manager before the ping leaves.
        std::free(
            xcb_get_input_focus_reply(display.connection, xcb_get_input_focus(display.connection), nullptr));
        ping_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(ping_))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(ping_)).data->root;
        // The pong goes to the root window for whoever listens to its children.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(ping_, root, XCB_CW_EVENT_MASK, &mask);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = pingAtom;
        message.data.data32[1] = XCB_CURRENT_TIME;
        message.data.data32[2] = window;
        xcb_send_event(ping_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(ping_);
        pingSent_.start();
        auto* notifier = new QSocketNotifier(xcb_get_file_descriptor(ping_), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, protocols, pingAtom, window] {
            while (auto* event = xcb_poll_for_event(ping_)) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                const bool pong = (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                                  message->type == protocols && message->data.data32[0] == pingAtom &&
                                  message->data.data32[2] == window;
                std::free(event);
                if (pong) {
                    notifier->setEnabled(false);
                    if (!answered_)
                        grace_.start(std::chrono::milliseconds(
                            std::max(pongGraceMilliseconds, 2 * pingSent_.elapsed())));
                    return;
                }
            }
        });
    }

    void clipboardTaken() {
        if (restored_)
            return;
        restored_ = true;
        if (!answered_)
            answer(readCopiedFiles());
        // After the answer only the file manager's late copy, a list of files, is put back: a
        // clipboard someone else filled meanwhile is theirs.
        else if (!holdsFileList(QGuiApplication::clipboard()->mimeData())) {
            deleteLater();
            return;
        }
        restoreClipboard(saved_);
        deleteLater();
    }

    void answer(FinderSelectionResult result) {
        if (answered_)
            return;
        answered_ = true;
        grace_.stop();
        done_(std::move(result));
    }

    std::vector<std::pair<QString, QByteArray>> saved_;
    std::function<void(FinderSelectionResult)> done_;
    QTimer bound_;
    QTimer grace_;
    xcb_connection_t* ping_ = nullptr;
    QElapsedTimer pingSent_;
    bool answered_ = false;
    bool restored_ = false;
};

class UnavailableReader final : public FinderSelectionReader {
public:
    void read(std::function<void(FinderSelectionResult)> completion) override {
        QTimer::singleShot(0, &context_, [completion = std::move(completion)] {
            completion(FinderSelectionResult::selection({}));
        });
    }
    void activateFileManager() override {}

private:
    QObject context_;
};

class Reader final : public FinderSelectionReader {
public:
    Reader(Display display, GlobalHotkeys& hotkeys, X11FinderSelectionReader::FrontWindow frontWindow,
           std::chrono::milliseconds ownerTimeout)
        : display_(display), hotkeys_(hotkeys), frontWindow_(std::move(frontWindow)),
          ownerTimeout_(ownerTimeout), keySymbols_(xcb_key_symbols_alloc(display.connection)) {}
    ~Reader() override { xcb_key_symbols_free(keySymbols_); }

    void read(std::function<void(FinderSelectionResult)> completion) override {
        // A key of a shortcut still down keeps the keyboard to this app: a keystroke sent now would
        // come back here instead of reaching the file manager.
        QPointer<QObject> alive(&context_);
        hotkeys_.afterHotkeysReleased([this, alive, completion = std::move(completion)]() mutable {
            if (alive)
                QTimer::singleShot(0, &context_, [this, completion = std::move(completion)]() mutable {
                    focusFileManager(std::move(completion));
                });
        });
    }

    void activateFileManager() override {
        if (const auto window = frontWindow_(); window && !isActive(display_, *window))
            requestActivation(display_, *window);
    }

private:
    using Completion = std::function<void(FinderSelectionResult)>;

    // The keystroke goes only to a window known to be the file manager's, and only once it is active.
    void focusFileManager(Completion completion) {
        const auto window = frontWindow_();
        if (!window) {
            completion(FinderSelectionResult::selection({}));
            return;
        }
        if (isActive(display_, *window)) {
            copySelection(*window, std::move(completion));
            return;
        }
        requestActivation(display_, *window);
        auto* timer = new QTimer(&context_);
        auto* elapsed = new QElapsedTimer;
        elapsed->start();
        timer->setInterval(pollMilliseconds);
        QObject::connect(
            timer, &QTimer::timeout, timer,
            [this, timer, elapsed, target = *window, completion = std::move(completion)]() mutable {
                const bool active = isActive(display_, target);
                if (!active && elapsed->elapsed() < activationTimeoutMilliseconds)
                    return;
                timer->stop();
                timer->deleteLater();
                delete elapsed;
                if (active)
                    copySelection(target, std::move(completion));
                else
                    completion(FinderSelectionResult::selection({}));
            });
        timer->start();
    }

    void copySelection(xcb_window_t window, Completion completion) {
        // An answered read still waiting for a late copy would put back what this read is about to
        // save: now only this read puts the clipboard back.
        if (lastWatch_ && lastWatch_->answered())
            delete lastWatch_.data();
        auto saved = clipboardContents();
        releaseHeldModifiers();
        sendCopyKeystroke();
        lastWatch_ = new CopyWatch(&context_, display_, window, ownerTimeout_, std::move(saved),
                                   std::move(completion));
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(keySymbols_, keysym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    void fakeKey(std::uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(display_.connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    // The shortcut's Control and Alt are likely still down: the file manager would see
    // Control+Alt+C. Every modifier key held is let go, locks aside.
    void releaseHeldModifiers() {
        auto* keymap =
            xcb_query_keymap_reply(display_.connection, xcb_query_keymap(display_.connection), nullptr);
        auto* mapping = xcb_get_modifier_mapping_reply(
            display_.connection, xcb_get_modifier_mapping(display_.connection), nullptr);
        if (keymap != nullptr && mapping != nullptr) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
            const int perModifier = mapping->keycodes_per_modifier;
            const xcb_keycode_t numLock = keycode(XK_Num_Lock);
            for (int modifier = 0; modifier < 8; ++modifier) {
                if (modifier == 1) // Lock
                    continue;
                for (int k = 0; k < perModifier; ++k) {
                    const xcb_keycode_t code = codes[modifier * perModifier + k];
                    if (code != 0 && code != numLock && (keymap->keys[code / 8] & (1u << (code % 8))))
                        fakeKey(XCB_KEY_RELEASE, code);
                }
            }
        }
        std::free(keymap);
        std::free(mapping);
    }

    void sendCopyKeystroke() {
        const xcb_keycode_t control = keycode(XK_Control_L);
        const xcb_keycode_t c = keycode(XK_c);
        fakeKey(XCB_KEY_PRESS, control);
        fakeKey(XCB_KEY_PRESS, c);
        fakeKey(XCB_KEY_RELEASE, c);
        fakeKey(XCB_KEY_RELEASE, control);
        xcb_flush(display_.connection);
    }

    Display display_;
    GlobalHotkeys& hotkeys_;
    X11FinderSelectionReader::FrontWindow frontWindow_;
    std::chrono::milliseconds ownerTimeout_;
    xcb_key_symbols_t* keySymbols_;
    QPointer<CopyWatch> lastWatch_;
    // Timers and queued steps end with the reader.
    QObject context_;
};

} // namespace

namespace X11FinderSelectionReader {

std::optional<std::uint32_t> fileManagerFrontWindow() {
    const auto display = applicationDisplay();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* busInterface = bus.isConnected() ? bus.interface() : nullptr;
    if (!display || busInterface == nullptr ||
        !busInterface->isServiceRegistered(FileManagerBus::service).value())
        return std::nullopt;
    const QDBusReply<uint> pid = busInterface->servicePid(FileManagerBus::service);
    if (!pid.isValid())
        return std::nullopt;
    xcb_connection_t* connection = display->connection;
    const xcb_atom_t pidAtom = XAtom::intern(connection, "_NET_WM_PID");
    const xcb_atom_t stateAtom = XAtom::intern(connection, "_NET_WM_STATE");
    const xcb_atom_t hiddenAtom = XAtom::intern(connection, "_NET_WM_STATE_HIDDEN");
    const auto stack = cardinals(connection, display->root,
                                 XAtom::intern(connection, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    // The list runs bottom to top.
    for (auto window = stack.rbegin(); window != stack.rend(); ++window) {
        // A file manager may run a process per window opened from outside, of which only the first
        // owns the service: the window is told by the program.
        const auto owner = cardinals(connection, *window, pidAtom, XCB_ATOM_CARDINAL);
        if (owner.empty() ||
            !ProcessProgram::sameAs(static_cast<int>(owner.front()), static_cast<int>(pid.value())))
            continue;
        const auto state = cardinals(connection, *window, stateAtom, XCB_ATOM_ATOM);
        if (std::find(state.begin(), state.end(), hiddenAtom) == state.end())
            return *window;
    }
    return std::nullopt;
}

std::unique_ptr<FinderSelectionReader> forApplication(GlobalHotkeys& hotkeys, FrontWindow frontWindow,
                                                      std::chrono::milliseconds ownerTimeout) {
    const auto display = applicationDisplay();
    if (!display)
        return std::make_unique<UnavailableReader>();
    return std::make_unique<Reader>(*display, hotkeys, std::move(frontWindow), ownerTimeout);
}

} // namespace X11FinderSelectionReader

} // namespace veltrip
