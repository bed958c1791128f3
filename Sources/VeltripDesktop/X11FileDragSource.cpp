/*
 * Runs an outgoing XDND file drag on Qt's X connection without QDrag. start() grabs the pointer,
 * claims the drag selection and shows the icon; the native event filter then feeds motion,
 * release, Escape and the target's messages to the one Session. Its phase goes from dragging
 * through waitingToDrop and waitingForFinish back to idle, with a deadline on both waits. Each
 * return to idle passes through end(), which gives up the selection and posts the outcome to
 * `ended` for a later turn of the event loop.
 */
#include "VeltripDesktop/X11FileDragSource.h"
#include "VeltripDesktop/XAtom.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QObject>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace veltrip {

namespace {

// Announced on the source window and the highest version spoken to a target.
constexpr std::uint32_t protocolVersion = 5;
// Older targets lack the list of types in XdndEnter's form used here.
constexpr std::uint32_t oldestTargetVersion = 3;
constexpr xcb_keysym_t escapeKeysym = 0xff1b;
constexpr std::uint8_t leftButton = 1;
// Passed again with every cursor change, because a repeated grab replaces the event mask along
// with the cursor.
constexpr std::uint32_t pointerEvents = XCB_INPUT_XI_EVENT_MASK_MOTION |
                                        XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS |
                                        XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE;
constexpr std::uint32_t keyEvents = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
// The icon sits a little below and right of the pointer, like a file carried by its corner.
constexpr int iconOffset = 8;

} // namespace

// The state behind the drag source. The window, cursors and icon are made once and reused by later
// drags; the target, its answers and the time belong to the drag under way.
struct X11FileDragSource::Session {
    struct Atoms {
        explicit Atoms(xcb_connection_t* c)
            : aware(XAtom::intern(c, "XdndAware")), proxy(XAtom::intern(c, "XdndProxy")),
              enter(XAtom::intern(c, "XdndEnter")), position(XAtom::intern(c, "XdndPosition")),
              status(XAtom::intern(c, "XdndStatus")), leave(XAtom::intern(c, "XdndLeave")),
              drop(XAtom::intern(c, "XdndDrop")), finished(XAtom::intern(c, "XdndFinished")),
              selection(XAtom::intern(c, "XdndSelection")), actionList(XAtom::intern(c, "XdndActionList")),
              copy(XAtom::intern(c, "XdndActionCopy")), move(XAtom::intern(c, "XdndActionMove")),
              link(XAtom::intern(c, "XdndActionLink")), uriList(XAtom::intern(c, "text/uri-list")),
              targets(XAtom::intern(c, "TARGETS")) {}

        xcb_atom_t aware, proxy, enter, position, status, leave, drop, finished, selection, actionList, copy,
            move, link, uriList, targets;
    };

    // A window that takes drops: where the messages go (its proxy, if it names one) and what it speaks.
    struct Target {
        // Stays the window named inside the messages even when a proxy receives them. XCB_NONE
        // means there is no target.
        xcb_window_t window = XCB_NONE;
        xcb_window_t messages = XCB_NONE;
        // The lower of the target's version and ours.
        std::uint32_t version = 0;
    };

    // Dragging holds the grabs; waitingToDrop has the button up and a status still due;
    // waitingForFinish has sent XdndDrop. The file list is readable in all but idle.
    enum class Phase { idle, dragging, waitingToDrop, waitingForFinish };

    Session(xcb_connection_t* connection, Patience patience)
        : xcb(connection), setup(xcb_get_setup(connection)), atoms(connection), patience(patience),
          keys(xcb_key_symbols_alloc(connection)) {
        deadline.setSingleShot(true);
        // One timer serves both waits; timedOut() tells from the phase which of them ran out.
        deadline.callOnTimeout([this] { timedOut(); });
        if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(keys, escapeKeysym)) {
            // The first key that produces Escape is enough. Without one `escape` stays 0, which
            // the event filter takes as no such key.
            escape = codes[0];
            std::free(codes);
        }
        // The cursors carry their names, as the toolkits' do, for tools and tests that read them.
        std::free(xcb_xfixes_query_version_reply(xcb, xcb_xfixes_query_version(xcb, 4, 0), nullptr));
        // The extension data belongs to the connection and must not be freed, unlike the replies
        // around it. An opcode of 0 makes start() refuse the drag.
        if (const xcb_query_extension_reply_t* extension = xcb_get_extension_data(xcb, &xcb_input_id))
            xinput = extension->present != 0 ? extension->major_opcode : 0;
        auto* client = xcb_input_xi_get_client_pointer_reply(
            xcb, xcb_input_xi_get_client_pointer(xcb, XCB_NONE), nullptr);
        pointer = client != nullptr ? client->deviceid : xcb_input_device_id_t{XCB_INPUT_DEVICE_ALL_MASTER};
        std::free(client);
        auto* devices =
            xcb_input_xi_query_device_reply(xcb, xcb_input_xi_query_device(xcb, pointer), nullptr);
        if (devices != nullptr) {
            for (auto it = xcb_input_xi_query_device_infos_iterator(devices); it.rem > 0;
                 xcb_input_xi_device_info_next(&it)) {
                // A master pointer's attachment is the master keyboard paired with it. When the
                // device is not listed the keyboard stays 0, and the drag runs without Escape.
                if (it.data->deviceid == pointer)
                    keyboard = it.data->attachment;
            }
        }
        std::free(devices);
    }

    ~Session() {
        // A drag cut off here takes its leave of the target but does not call `ended`.
        if (phase == Phase::dragging) {
            ungrab();
            leave();
        }
        // The server drops a selection when its owner window is destroyed, so disown() is not
        // needed here.
        if (source != XCB_NONE)
            xcb_destroy_window(xcb, source);
        for (const xcb_cursor_t cursor : {noDropCursor, copyCursor}) {
            if (cursor != XCB_NONE)
                xcb_free_cursor(xcb, cursor);
        }
        xcb_key_symbols_free(keys);
        // The connection is Qt's and stays open, so the requests above are pushed out by hand.
        xcb_flush(xcb);
    }

    // The server gives each client a range of ids: a fixed base in the high bits, free use of the
    // bits in the mask. With base 0x04400000 and mask 0x001fffff, window 0x04400007 reduces to the
    // base and is ours; 0x04600007 reduces to 0x04600000 and is not.
    bool ours(xcb_window_t window) const {
        return (window & ~setup->resource_id_mask) == setup->resource_id_base;
    }

    // The first 32-bit value of a property, whatever it stands for. A missing property, another
    // type or format, or a window that has just gone gives none.
    std::optional<std::uint32_t> cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        xcb_generic_error_t* error = nullptr;
        auto* reply =
            xcb_get_property_reply(xcb, xcb_get_property(xcb, 0, window, property, type, 0, 1), &error);
        std::free(error);
        std::optional<std::uint32_t> value;
        if (reply != nullptr && reply->type == type && reply->format == 32 &&
            xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    // The XDND-aware window under the point, walking down from the root; none over the app's own
    // windows (the icon among them, though it lets the pointer through).
    Target targetAt(int x, int y) {
        xcb_window_t parent = root;
        // Bounds the walk, as each level costs round trips to the server; a target nested deeper
        // than this counts as none.
        for (int depth = 0; depth < 64; ++depth) {
            xcb_generic_error_t* error = nullptr;
            // Besides translating the point, the server names the child of `parent` that lies
            // under it, which is the next window down.
            auto* reply = xcb_translate_coordinates_reply(
                xcb,
                xcb_translate_coordinates(xcb, root, parent, static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y)),
                &error);
            std::free(error);
            const xcb_window_t child = reply != nullptr ? reply->child : xcb_window_t{XCB_NONE};
            std::free(reply);
            if (child == XCB_NONE || ours(child))
                return {};
            // XdndAware has the type ATOM although its value is a version number. The outermost
            // aware window wins; one that speaks too old a version is passed over and its children
            // are tried.
            if (const auto version = cardinal(child, atoms.aware, XCB_ATOM_ATOM);
                version && *version >= oldestTargetVersion) {
                // A target at version 4 is spoken to in 4, one at version 6 in 5.
                Target target{child, child, std::min(*version, protocolVersion)};
                // A proxy counts only when it names itself, so a stale property sends nothing astray.
                if (const auto proxy = cardinal(child, atoms.proxy, XCB_ATOM_WINDOW);
                    proxy && cardinal(*proxy, atoms.proxy, XCB_ATOM_WINDOW) == proxy)
                    target.messages = *proxy;
                return target;
            }
            parent = child;
        }
        return {};
    }

    // Messages and answers go to other programs' windows, which may be gone by now: their errors are
    // dropped rather than reported to Qt.
    void send(xcb_window_t destination, const void* event) {
        // An empty event mask has the server deliver the event to the client that created the
        // window, whatever events that client selected.
        xcb_discard_reply(xcb, xcb_send_event_checked(xcb, 0, destination, XCB_EVENT_MASK_NO_EVENT,
                                                      static_cast<const char*>(event))
                                   .sequence);
    }

    // Fills the five words of a client message: the source window first, then the four given. It
    // relies on `target`, so the target must be set before and still be in place.
    void message(xcb_atom_t type, std::array<std::uint32_t, 4> data) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = target.window;
        event.type = type;
        event.data.data32[0] = source;
        std::copy(data.begin(), data.end(), event.data.data32 + 1);
        send(target.messages, &event);
    }

    void enter() {
        // The version sits in the top byte: 5 becomes 0x05000000. The lowest bit stays clear,
        // which says that the types are listed in this message, here a single one, and not in a
        // property.
        message(atoms.enter, {target.version << 24, atoms.uriList, XCB_ATOM_NONE, XCB_ATOM_NONE});
    }

    void position() {
        // Root coordinates share one word: x 300 and y 200 give 0x012c00c8. Narrowing y to 16 bits
        // first keeps a negative one from spilling into x.
        const std::uint32_t point = (static_cast<std::uint32_t>(x) << 16) | static_cast<std::uint16_t>(y);
        message(atoms.position, {0, point, time, atoms.copy});
        awaitingStatus = true;
        positionPending = false;
    }

    // Does not reset `target`; moved() and end() replace it afterwards.
    void leave() {
        if (target.window != XCB_NONE)
            message(atoms.leave, {0, 0, 0, 0});
    }

    // Qt's own press in the window holds an implicit grab of the same kind, which this one takes
    // over; grabbing again only changes the cursor.
    xcb_input_xi_grab_device_cookie_t grab(xcb_input_device_id_t device, std::uint32_t events,
                                           xcb_cursor_t cursor) {
        // Returns the cookie so that the caller decides: start() waits for the result, later grabs
        // discard it. Asynchronous modes keep events flowing, and without owner events they are
        // all reported to grabWindow.
        return xcb_input_xi_grab_device(xcb, grabWindow, XCB_CURRENT_TIME, cursor, device,
                                        XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                        XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &events);
    }

    // Grabs the pointer anew, so it may run just while the button is held.
    void setCursor() {
        xcb_discard_reply(xcb, grab(pointer, pointerEvents, accepted ? copyCursor : noDropCursor).sequence);
    }

    void moved(int pointerX, int pointerY, xcb_timestamp_t at) {
        x = pointerX;
        y = pointerY;
        // XCB_CURRENT_TIME is 0 and would overwrite a real timestamp with nothing.
        if (at != XCB_CURRENT_TIME)
            time = at;
        if (icon)
            icon->move(x + iconOffset, y + iconOffset);
        const Target under = targetAt(x, y);
        if (under.window != target.window) {
            // The old target has to hear of the leave before `target` is replaced, since message()
            // addresses whatever `target` holds.
            leave();
            target = under;
            accepted = false;
            // An answer the old target still owes no longer counts: status() drops it because its
            // window does not match.
            awaitingStatus = false;
            positionPending = false;
            action = XCB_ATOM_NONE;
            if (target.window != XCB_NONE)
                enter();
            setCursor();
        }
        if (target.window == XCB_NONE)
            return;
        // One position in flight at a time; the newest waits for the answer to the last.
        if (awaitingStatus)
            positionPending = true;
        else
            position();
    }

    void status(const xcb_client_message_event_t& event) {
        // A status is still welcome in waitingToDrop, where it decides the drop. One from a window
        // the pointer has left is ignored.
        if (phase == Phase::idle || phase == Phase::waitingForFinish || event.data.data32[0] != target.window)
            return;
        awaitingStatus = false;
        // Bit 0 of the second word is the target's yes or no.
        accepted = (event.data.data32[1] & 1) != 0;
        action = target.version >= 2 ? event.data.data32[4] : atoms.copy;
        // After the release the pointer must stay free; setting the cursor would grab it again
        // with no button left to end the grab.
        if (phase == Phase::dragging)
            setCursor();
        // The waiting position goes out before any decision, so that the drop rests on the answer
        // for the newest point.
        if (positionPending)
            position();
        else if (phase == Phase::waitingToDrop)
            dropOrLeave();
    }

    void released(int pointerX, int pointerY, xcb_timestamp_t at) {
        // The button may go up at a point no motion reported; the target has to learn it, or it
        // would drop at the previous one.
        if (pointerX != x || pointerY != y)
            moved(pointerX, pointerY, at);
        if (at != XCB_CURRENT_TIME)
            time = at;
        // The pointer is freed before the target has answered, so a slow target does not hold up
        // the user.
        ungrab();
        if (target.window == XCB_NONE) {
            end(Outcome::refused);
            return;
        }
        // Set before the waits below, so that the next status leads to dropOrLeave(). An
        // acceptance with nothing outstanding skips the wait and drops at once.
        phase = Phase::waitingToDrop;
        // GTK 4 targets answer a position that crosses between their widgets twice, a refusal and
        // then the acceptance, and a release that falls between the two would turn down a drop the
        // target takes: a refusal is asked once more where the button went up, and the target's
        // next word decides.
        if (!accepted && !awaitingStatus && !positionPending)
            position();
        // One deadline covers the whole wait: when a held-back position follows the first answer,
        // the timer is not restarted.
        if (awaitingStatus || positionPending)
            deadline.start(patience.status);
        else
            dropOrLeave();
    }

    void dropOrLeave() {
        deadline.stop();
        if (!accepted) {
            leave();
            end(Outcome::refused);
            return;
        }
        // Carries the last known event time, with which the target asks for the data.
        message(atoms.drop, {0, time, 0, 0});
        // The selection stays ours from here until end(), because the target reads the list after
        // the drop message.
        phase = Phase::waitingForFinish;
        deadline.start(patience.finish);
    }

    void finished(const xcb_client_message_event_t& event) {
        if (phase != Phase::waitingForFinish || event.data.data32[0] != target.window)
            return;
        // Before version 5 XdndFinished carries no result, so the action from the last status is
        // reported.
        if (target.version < 5) {
            end(outcomeOf(action));
            return;
        }
        const bool succeeded = (event.data.data32[1] & 1) != 0;
        // The target may do something other than it announced: a status of copy followed by a
        // finish naming move ends as moved. When it names nothing, the announced action stands.
        const xcb_atom_t performed = event.data.data32[2] != XCB_ATOM_NONE ? event.data.data32[2] : action;
        end(succeeded ? outcomeOf(performed) : Outcome::refused);
    }

    Outcome outcomeOf(xcb_atom_t performed) const {
        if (performed == atoms.copy)
            return Outcome::copied;
        if (performed == atoms.move)
            return Outcome::moved;
        if (performed == atoms.link)
            return Outcome::linked;
        // No action, or one beyond these three, leaves open what became of the files.
        return Outcome::unconfirmed;
    }

    // Silence before the drop counts as a refusal, for nothing was handed over. After the drop the
    // target may have read the list already, so the outcome stays unconfirmed.
    void timedOut() {
        if (phase == Phase::waitingToDrop) {
            leave();
            end(Outcome::refused);
        } else if (phase == Phase::waitingForFinish) {
            end(Outcome::unconfirmed);
        }
    }

    // For a drag whose grabs are still held. leave() comes before end(), which forgets the target.
    void cancel() {
        ungrab();
        leave();
        end(Outcome::refused);
    }

    // Gives back both devices and hides the icon, which is kept for the next drag. The requests
    // are sent with the next flush.
    void ungrab() {
        xcb_input_xi_ungrab_device(xcb, XCB_CURRENT_TIME, pointer);
        if (keyboard != 0)
            xcb_input_xi_ungrab_device(xcb, XCB_CURRENT_TIME, keyboard);
        if (icon)
            icon->hide();
    }

    // Whatever happened, the list stays with the drag that offered it: a read after the end is
    // refused, and `ended` runs on a later turn, outside the window system's event delivery.
    void end(Outcome outcome) {
        deadline.stop();
        // Idle from here on, so answer() refuses reads even if another client's request is already
        // in the queue.
        phase = Phase::idle;
        // Taken before `target` is cleared below. A refused drag reports no window, even if the
        // pointer was over one.
        const std::optional<std::uint32_t> dropWindow =
            outcome != Outcome::refused && target.window != XCB_NONE ? std::optional(target.window)
                                                                     : std::nullopt;
        target = {};
        accepted = false;
        disown();
        xcb_flush(xcb);
        if (ended)
            QTimer::singleShot(0, &context, [ended = std::exchange(ended, {}), outcome, dropWindow] {
                ended(outcome, dropWindow);
            });
    }

    // Clearing a selection works for any client, so it is cleared only while it is still ours.
    void disown() {
        if (!ownsSelection)
            return;
        // Cleared first, so that a second call does nothing.
        ownsSelection = false;
        auto* owner =
            xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, atoms.selection), nullptr);
        // Another client may have taken the selection while its clear event is still on the way to
        // us, so the server is asked who owns it now.
        if (owner != nullptr && owner->owner == source)
            xcb_set_selection_owner(xcb, XCB_NONE, atoms.selection, XCB_CURRENT_TIME);
        std::free(owner);
    }

    // Every read gets an answer: the list, the types on offer, or a refusal.
    void answer(const xcb_selection_request_event_t& request) {
        // Obsolete clients name no property, and the target's atom then serves as one.
        const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        // No property means refused. It is replaced below once data has been written.
        notify.property = XCB_ATOM_NONE;
        if (phase != Phase::idle && request.target == atoms.uriList) {
            // Written ahead of the notify, which tells the requestor to read. The checked request
            // keeps the error of a vanished requestor with this call.
            xcb_discard_reply(xcb, xcb_change_property_checked(
                                       xcb, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms.uriList,
                                       8, static_cast<std::uint32_t>(uriList.size()), uriList.constData())
                                       .sequence);
            notify.property = property;
        } else if (phase != Phase::idle && request.target == atoms.targets) {
            // Offers the URI list and TARGETS itself, matching the two requests answered here.
            const std::array<xcb_atom_t, 2> offered = {atoms.targets, atoms.uriList};
            xcb_discard_reply(xcb, xcb_change_property_checked(xcb, XCB_PROP_MODE_REPLACE, request.requestor,
                                                               property, XCB_ATOM_ATOM, 32, offered.size(),
                                                               offered.data())
                                       .sequence);
            notify.property = property;
        }
        send(request.requestor, &notify);
        xcb_flush(xcb);
    }

    void makeWindowAndCursors() {
        // Made on the first drag, once `root` is known, and kept until the session ends.
        if (source != XCB_NONE)
            return;
        source = xcb_generate_id(xcb);
        const std::uint32_t overrideRedirect = 1;
        // An input-only window that is not mapped: it exists to own the selection and to receive
        // the targets' messages. Override-redirect keeps window managers from managing it.
        xcb_create_window(xcb, XCB_COPY_FROM_PARENT, source, root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, source, atoms.aware, XCB_ATOM_ATOM, 32, 1,
                            &protocolVersion);
        // Copy is the single action on offer, the same one that position() proposes.
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, source, atoms.actionList, XCB_ATOM_ATOM, 32, 1,
                            &atoms.copy);
        xcb_screen_t* screen = nullptr;
        for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it)) {
            // The cursor library wants the screen, and the root window is what identifies it.
            if (it.data->root == root)
                screen = it.data;
        }
        xcb_cursor_context_t* context = nullptr;
        // When this fails both cursors stay XCB_NONE, and the drag goes on without cursors of its
        // own.
        if (screen != nullptr && xcb_cursor_context_new(xcb, screen, &context) == 0) {
            noDropCursor = named(context, "dnd-none");
            copyCursor = named(context, "dnd-copy");
            xcb_cursor_context_free(context);
        }
    }

    // Gives XCB_NONE when the cursor cannot be loaded, which the destructor and the grabs both
    // accept.
    xcb_cursor_t named(xcb_cursor_context_t* context, const char* name) {
        const xcb_cursor_t cursor = xcb_cursor_load_cursor(context, name);
        if (cursor != XCB_NONE)
            xcb_xfixes_set_cursor_name(xcb, cursor, std::strlen(name), name);
        return cursor;
    }

    // Borrowed from Qt.
    xcb_connection_t* xcb;
    const xcb_setup_t* setup;
    const Atoms atoms;
    const Patience patience;
    xcb_key_symbols_t* keys;
    xcb_keycode_t escape = 0;
    std::uint8_t xinput = 0;
    xcb_input_device_id_t pointer = 0;
    xcb_input_device_id_t keyboard = 0;
    // The root of the screen that holds the dragging window, looked up anew by each start().
    xcb_window_t root = XCB_NONE;
    xcb_window_t source = XCB_NONE;
    xcb_window_t grabWindow = XCB_NONE;
    xcb_cursor_t noDropCursor = XCB_NONE;
    xcb_cursor_t copyCursor = XCB_NONE;

    Phase phase = Phase::idle;
    // What we last knew; a selection-clear event or disown() resets it.
    bool ownsSelection = false;
    QByteArray uriList;
    Ended ended;
    Target target;
    // The target's last answer; it decides the cursor and, after the release, the drop.
    bool accepted = false;
    xcb_atom_t action = XCB_ATOM_NONE;
    bool awaitingStatus = false;
    // The pointer has moved since the position that is still unanswered.
    bool positionPending = false;
    int x = 0;
    int y = 0;
    // The newest server time an event has brought, or XCB_CURRENT_TIME until one does.
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    std::unique_ptr<QLabel> icon;
    QTimer deadline;
    // Owns the calls of `ended` still to come, which go with it.
    QObject context;
};

std::unique_ptr<X11FileDragSource> X11FileDragSource::forApplication() {
    return forApplication(Patience{});
}

// Gives none where Qt does not run on X11, so callers have to check for null.
std::unique_ptr<X11FileDragSource> X11FileDragSource::forApplication(Patience patience) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return nullptr;
    std::unique_ptr<X11FileDragSource> source(
        new X11FileDragSource(std::make_unique<Session>(x11->connection(), patience)));
    QCoreApplication::instance()->installNativeEventFilter(source.get());
    return source;
}

X11FileDragSource::X11FileDragSource(std::unique_ptr<Session> session) : session_(std::move(session)) {}

X11FileDragSource::~X11FileDragSource() {
    // The application may be gone already, and its list of filters with it.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void X11FileDragSource::start(QWindow* window, const QList<QUrl>& urls, const QPixmap& icon, Ended ended) {
    Session& s = *session_;
    // Reported on a later turn like other outcomes, so the caller is not called back from within
    // start(). A drag already under way is left alone.
    if (window == nullptr) {
        QTimer::singleShot(0, &s.context,
                           [ended = std::move(ended)] { ended(Outcome::refused, std::nullopt); });
        return;
    }
    // An earlier drag is wound up first, according to how far it got. Its end() takes the old
    // callback out before the new one is stored below.
    switch (s.phase) {
    case Session::Phase::idle:
        break;
    case Session::Phase::dragging:
        s.cancel();
        break;
    case Session::Phase::waitingToDrop:
        s.leave();
        s.end(Outcome::refused);
        break;
    case Session::Phase::waitingForFinish:
        s.end(Outcome::unconfirmed);
        break;
    }
    s.ended = std::move(ended);
    s.uriList.clear();
    for (const QUrl& url : urls)
        s.uriList += url.toEncoded() + "\r\n";
    s.grabWindow = static_cast<xcb_window_t>(window->winId());
    // The geometry reply also names the root of the window's screen, which the pointer query and
    // targetAt() start from.
    auto* geometry = xcb_get_geometry_reply(s.xcb, xcb_get_geometry(s.xcb, s.grabWindow), nullptr);
    s.root = geometry != nullptr ? geometry->root : xcb_window_t{XCB_NONE};
    std::free(geometry);
    if (s.root == XCB_NONE) {
        s.end(Outcome::refused);
        return;
    }
    s.makeWindowAndCursors();

    // The button is already down in `window`; the grab takes over its pointer events until it is up.
    auto* grab =
        xcb_input_xi_grab_device_reply(s.xcb, s.grab(s.pointer, pointerEvents, s.noDropCursor), nullptr);
    const bool grabbed = s.xinput != 0 && grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    // Asked after the grab, because the button may have gone up before the grab took hold. No
    // release would then ever reach us, and the drag would hang on the pointer.
    auto* pointer = xcb_query_pointer_reply(s.xcb, xcb_query_pointer(s.xcb, s.root), nullptr);
    const bool buttonDown = pointer != nullptr && (pointer->mask & XCB_BUTTON_MASK_1) != 0;
    const int pointerX = pointer != nullptr ? pointer->root_x : 0;
    const int pointerY = pointer != nullptr ? pointer->root_y : 0;
    std::free(pointer);
    if (!grabbed || !buttonDown) {
        // A grab that succeeded is handed back before refusing, or the pointer would stay
        // captured.
        if (grabbed)
            xcb_input_xi_ungrab_device(s.xcb, XCB_CURRENT_TIME, s.pointer);
        s.end(Outcome::refused);
        return;
    }
    // For Escape, which goes to whichever window has the keyboard otherwise.
    if (s.keyboard != 0)
        xcb_discard_reply(s.xcb, s.grab(s.keyboard, keyEvents, XCB_NONE).sequence);
    // Claimed once the drag is certain to begin, so the refusals above leave another client's
    // selection alone.
    xcb_set_selection_owner(s.xcb, s.source, s.atoms.selection, XCB_CURRENT_TIME);
    s.ownsSelection = true;
    s.phase = Session::Phase::dragging;
    s.time = XCB_CURRENT_TIME;

    if (!icon.isNull()) {
        if (!s.icon) {
            // Transparent for input and without focus, so that the icon under the pointer takes
            // neither events nor the keyboard from what lies below.
            s.icon = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                           Qt::WindowTransparentForInput |
                                                           Qt::WindowDoesNotAcceptFocus);
            s.icon->setAttribute(Qt::WA_ShowWithoutActivating);
        }
        s.icon->setPixmap(icon);
        s.icon->resize(icon.deviceIndependentSize().toSize());
        // Cuts the window to the icon's shape, so transparent parts stay clear even where nothing
        // blends windows.
        if (icon.hasAlpha())
            s.icon->setMask(icon.mask());
        s.icon->move(pointerX + iconOffset, pointerY + iconOffset);
        s.icon->show();
    }
    // A first step at the starting point, so that a target already under the pointer is entered
    // without waiting for motion.
    s.moved(pointerX, pointerY, XCB_CURRENT_TIME);
    xcb_flush(s.xcb);
}

// True keeps an event from Qt. Messages and requests are taken when they concern the source
// window, input events just while dragging; the rest passes through.
bool X11FileDragSource::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    Session& s = *session_;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask strips the bit that marks events sent by other clients, which XdndStatus and
    // XdndFinished carry.
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto& client = *reinterpret_cast<const xcb_client_message_event_t*>(event);
        // Client messages for other windows, such as drops onto the app itself, belong to Qt.
        if (s.source == XCB_NONE || client.window != s.source || client.format != 32)
            return false;
        if (client.type == s.atoms.status)
            s.status(client);
        else if (client.type == s.atoms.finished)
            s.finished(client);
        xcb_flush(s.xcb);
        return true;
    }
    case XCB_SELECTION_REQUEST: {
        const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (s.source == XCB_NONE || request.owner != s.source || request.selection != s.atoms.selection)
            return false;
        s.answer(request);
        return true;
    }
    case XCB_SELECTION_CLEAR:
        if (s.source == XCB_NONE ||
            reinterpret_cast<const xcb_selection_clear_event_t*>(event)->owner != s.source)
            return false;
        // Another client has taken the selection. Noting it keeps disown() from clearing theirs;
        // the phase does not change here.
        s.ownsSelection = false;
        return true;
    default:
        break;
    }
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC || s.phase != Session::Phase::dragging)
        return false;
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    // Generic events are shared among extensions; the major opcode tells XInput's from the others.
    if (s.xinput == 0 || generic->extension != s.xinput)
        return false;
    // While the button is held, every pointer and key event is the drag's.
    const auto* input = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
    // Coordinates are 16.16 fixed point: 0x012c8000 is 300.5 and gives 300.
    const auto whole = [](xcb_input_fp1616_t value) { return static_cast<int>(value >> 16); };
    // Motion, button and key events have the fields used here at the same places, so one cast
    // serves them all.
    switch (generic->event_type) {
    case XCB_INPUT_MOTION:
        if (input->deviceid == s.pointer) {
            s.moved(whole(input->root_x), whole(input->root_y), input->time);
            xcb_flush(s.xcb);
        }
        return true;
    case XCB_INPUT_BUTTON_RELEASE:
        // Another button or another device does not end the drag, and Qt does not see its release.
        if (input->deviceid != s.pointer || input->detail != leftButton)
            return true;
        s.released(whole(input->root_x), whole(input->root_y), input->time);
        xcb_flush(s.xcb);
        // Qt sees the button go up, as after its own drags, so that its idea of the button is true.
        return false;
    case XCB_INPUT_KEY_PRESS:
        // Without the test for 0 a keyboard lacking Escape could match a key code of 0.
        if (input->deviceid == s.keyboard && s.escape != 0 && input->detail == s.escape) {
            s.cancel();
            xcb_flush(s.xcb);
        }
        return true;
    // Swallowed, so that further buttons and keys do not reach the app in the middle of a drag.
    case XCB_INPUT_BUTTON_PRESS:
    case XCB_INPUT_KEY_RELEASE:
        return true;
    default:
        return false;
    }
}

} // namespace veltrip
