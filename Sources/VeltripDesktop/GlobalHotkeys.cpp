/*
 * Turns key presses grabbed on the X11 root window into calls to installed handlers, and picks the
 * implementation that fits the session. Registration translates a letter to a keycode and modifier
 * bits to X masks, then grabs the key once for each lock state. A press travels from
 * nativeEventFilter through registrationFor, which recognises it, to a queued dispatch, which
 * offers it to the handlers. registrations_ links both halves, and heldKey_ keeps a held key from
 * firing again. ignoredMask_ is set while registering and read while matching, so both agree on
 * which lock bits to disregard.
 */
#include "VeltripDesktop/GlobalHotkeys.h"

#include "VeltripDesktop/DesktopSession.h"
#include "VeltripDesktop/PortalGlobalHotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace veltrip {

namespace {

// How often a wait for released keys looks at the keyboard.
constexpr int releasePollMilliseconds = 10;

// The keysym that types a letter: Latin-1 letters are their own code, the rest the Unicode range.
std::optional<xcb_keysym_t> keysymForLetter(const std::string& letter) {
    // Lower case gives the keysym of the unshifted key: "A" becomes 0x61. The Cyrillic letter
    // U+0436 lies outside Latin-1 and becomes 0x01000436.
    const QString text = QString::fromStdString(letter).toLower();
    // Accepts exactly one character, which takes two UTF-16 units when it is a surrogate pair.
    // Empty text and "ab" are both turned down.
    if (text.size() != 1 && !(text.size() == 2 && text.at(0).isHighSurrogate()))
        return std::nullopt;
    const char32_t code = text.toUcs4().value(0);
    if ((code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff))
        return code;
    return 0x01000000u | code;
}

class UnavailableGlobalHotkeys final : public GlobalHotkeys {
public:
    int registerHotkey(const std::string&, std::uint32_t, const HotkeyID&, Ref&) override {
        return unavailable;
    }
    void unregisterHotkey(Ref) override {}
    int installHandler(Handler) override { return 0; }
    void removeHandler(int) override {}
    // No key is ever grabbed here, so there is nothing to wait for and the caller's work goes
    // ahead at once.
    void afterHotkeysReleased(std::function<void()> then) override { then(); }
    Route route() const override { return Route::none; }
};

// Passive key grabs on the root window through the application's own connection: a press of a
// grabbed key comes to this client whichever window has the focus, and Qt hands it to the native
// event filter below before its own processing (which would ignore an event for the root window).
class X11GlobalHotkeys final : public GlobalHotkeys, public QAbstractNativeEventFilter {
public:
    X11GlobalHotkeys(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection), root_(root), keySymbols_(xcb_key_symbols_alloc(connection)) {
        // The application object must exist by now; from here on its native events pass through
        // nativeEventFilter.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11GlobalHotkeys() override {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
        for (const auto& registration : registrations_)
            ungrab(registration);
        // xcb buffers requests, so the ungrabs are pushed out here. The connection belongs to the
        // application and stays open.
        xcb_flush(connection_);
        xcb_key_symbols_free(keySymbols_);
    }

    int registerHotkey(const std::string& letter, std::uint32_t modifiers, const HotkeyID& id,
                       Ref& ref) override {
        const auto keysym = keysymForLetter(letter);
        if (!keysym)
            return noKeyForLetter;
        // One keysym can sit on several keys; the first keycode listed is the one grabbed. The
        // list is allocated by the library and freed here.
        xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(keySymbols_, *keysym);
        const xcb_keycode_t keycode = keycodes != nullptr ? keycodes[0] : XCB_NO_SYMBOL;
        std::free(keycodes);
        if (keycode == XCB_NO_SYMBOL)
            return noKeyForLetter;

        // Read afresh for each registration, since the bits for Alt and Super depend on the
        // keyboard mapping. The call also updates ignoredMask_, which matching relies on.
        const Masks masks = readModifierMasks();
        std::uint16_t mask = 0;
        if (modifiers & controlBit)
            mask |= XCB_MOD_MASK_CONTROL;
        if (modifiers & optionBit)
            mask |= masks.alt;
        if (modifiers & shiftBit)
            mask |= XCB_MOD_MASK_SHIFT;
        if (modifiers & commandBit)
            mask |= masks.super;
        Registration registration{nextRef_, id, keycode, mask, lockVariants(masks.numLock)};

        // Checked requests, so a key combination another client holds fails here and now rather than
        // as an error event nobody reads. Presses come to the root window even when one of this
        // app's own windows has the keyboard, where Qt would take them for typing. Caps Lock and Num Lock are
        // modifiers to X: without a grab for each of their states the shortcut would stop working while
        // either is on.
        std::vector<xcb_void_cookie_t> cookies;
        // All grabs are sent before the first reply is awaited, so they do not each cost a
        // separate round trip.
        for (const std::uint16_t variant : registration.lockVariants)
            cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, mask | variant, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        int status = noErr;
        std::vector<std::uint16_t> granted;
        // Each cookie is checked even after a failure, because the rollback needs to know which
        // grabs went through. The first error is the one reported.
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookies[i])) {
                if (status == noErr)
                    status = error->error_code;
                std::free(error);
            } else {
                granted.push_back(registration.lockVariants[i]);
            }
        }
        if (status != noErr) {
            // Narrowing the list to the granted variants makes ungrab undo just what this call
            // obtained. On failure ref stays untouched and no number is used up.
            registration.lockVariants = granted;
            ungrab(registration);
            xcb_flush(connection_);
            return status;
        }
        ref = nextRef_++;
        registrations_.push_back(registration);
        return noErr;
    }

    void unregisterHotkey(Ref ref) override {
        const auto found = std::find_if(registrations_.begin(), registrations_.end(),
                                        [ref](const Registration& r) { return r.ref == ref; });
        if (found == registrations_.end())
            return;
        ungrab(*found);
        xcb_flush(connection_);
        // Its release, if it is down now, goes elsewhere.
        if (heldKey_ == found->keycode)
            heldKey_.reset();
        registrations_.erase(found);
    }

    int installHandler(Handler handler) override {
        // Tokens only grow and the map iterates in key order, so handlers run in the order they
        // were installed.
        handlers_.emplace(nextHandler_, std::move(handler));
        return nextHandler_++;
    }

    void removeHandler(int handler) override { handlers_.erase(handler); }

    void afterHotkeysReleased(std::function<void()> then) override {
        if (!anyRegisteredKeyDown()) {
            then();
            return;
        }
        // The timer is a child of context_: if this object goes away first, the wait ends with it
        // and then is not run.
        auto* timer = new QTimer(&context_);
        timer->setInterval(releasePollMilliseconds);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, then = std::move(then)] {
            if (anyRegisteredKeyDown())
                return;
            // Stopped before then runs, so a nested event loop inside it cannot fire another tick.
            timer->stop();
            timer->deleteLater();
            then();
        });
        timer->start();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client; masking it off leaves the event
        // type.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // Press and release events share one layout, so this cast serves both.
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // Grabbed keys are reported relative to the root window. Ordinary typing in the app's own
        // windows names those windows and goes on to Qt.
        if (key->event != root_)
            return false;
        if (type == XCB_KEY_RELEASE) {
            // Compared by keycode alone, since the modifiers may have been let go before the key
            // itself.
            if (heldKey_ != key->detail)
                return false;
            heldKey_.reset();
            return true;
        }
        const auto registration = registrationFor(key->detail, key->state);
        if (!registration)
            return false;
        // Holding the key repeats the press; one press is one action.
        if (heldKey_ == key->detail)
            return true;
        heldKey_ = key->detail;
        // Queued so that handlers run outside event delivery. The id is copied, so unregistering
        // the key in the meantime does not invalidate it, and destroying context_ drops the call.
        QMetaObject::invokeMethod(
            &context_, [this, id = registration->id] { dispatch(id); }, Qt::QueuedConnection);
        return true;
    }

private:
    // One successful registration. modifiers leaves out the lock bits; lockVariants lists the lock
    // combinations grabbed with it, which ungrab has to release one by one.
    struct Registration {
        Ref ref;
        HotkeyID id;
        xcb_keycode_t keycode;
        std::uint16_t modifiers;
        std::vector<std::uint16_t> lockVariants;
    };

    struct Masks {
        std::uint16_t alt = XCB_MOD_MASK_1;
        std::uint16_t super = XCB_MOD_MASK_4;
        std::uint16_t numLock = XCB_MOD_MASK_2;
    };

    // Which modifier bits Alt, Super and Num Lock are on this keyboard (the usual ones when the
    // mapping says nothing).
    Masks readModifierMasks() {
        Masks masks;
        auto* reply =
            xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
        // Without a reply the defaults are returned and ignoredMask_ keeps its earlier value.
        if (reply == nullptr)
            return masks;
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        bool altFound = false, superFound = false, numLockFound = false;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int k = 0; k < perModifier; ++k) {
                // The mapping is eight rows, one for each modifier, of perModifier keycodes. With
                // 2 per row, modifier 3 owns entries 6 and 7 and its bit is 1 << 3 = 8, which is
                // Mod1. Unused slots hold 0.
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + k];
                if (keycode == 0)
                    continue;
                // Looks past the first column because a key may carry its modifier symbol, often
                // Meta, on a shifted level. The first hit for each of the three wins.
                for (int column = 0; column < 4; ++column) {
                    const xcb_keysym_t sym = xcb_key_symbols_get_keysym(keySymbols_, keycode, column);
                    const auto bit = static_cast<std::uint16_t>(1u << modifier);
                    if (!altFound &&
                        (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)) {
                        masks.alt = bit;
                        altFound = true;
                    } else if (!superFound && (sym == XK_Super_L || sym == XK_Super_R)) {
                        masks.super = bit;
                        superFound = true;
                    } else if (!numLockFound && sym == XK_Num_Lock) {
                        masks.numLock = bit;
                        numLockFound = true;
                    }
                }
            }
        }
        std::free(reply);
        ignoredMask_ = XCB_MOD_MASK_LOCK | masks.numLock;
        return masks;
    }

    // The four states of Caps Lock and Num Lock. With Num Lock on 0x10 they are 0, 0x02, 0x10 and
    // 0x12.
    static std::vector<std::uint16_t> lockVariants(std::uint16_t numLock) {
        return {0, XCB_MOD_MASK_LOCK, numLock, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
    }

    // Only queues the requests; the callers flush once they are done.
    void ungrab(const Registration& registration) {
        for (const std::uint16_t variant : registration.lockVariants)
            xcb_ungrab_key(connection_, registration.keycode, root_, registration.modifiers | variant);
    }

    std::optional<Registration> registrationFor(xcb_keycode_t keycode, std::uint16_t state) const {
        constexpr std::uint16_t modifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL |
                                               XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 |
                                               XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
        // Drops mouse button bits and the lock bits. Control (0x04) and Alt (0x08) pressed with
        // Num Lock (0x10) on arrive as 0x1c and compare as 0x0c, the mask stored at registration.
        const std::uint16_t modifiers = state & modifierBits & ~ignoredMask_;
        for (const auto& registration : registrations_) {
            if (registration.keycode == keycode && registration.modifiers == modifiers)
                return registration;
        }
        return std::nullopt;
    }

    bool anyRegisteredKeyDown() {
        auto* reply = xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr);
        // An unanswered query counts as released, so a wait ends instead of polling forever.
        if (reply == nullptr)
            return false;
        bool down = false;
        for (const auto& registration : registrations_) {
            // The keymap holds one bit for each keycode: keycode 38 is bit 6 of byte 4. Modifiers
            // play no part, so the key counts as down however it was pressed.
            if (reply->keys[registration.keycode / 8] & (1u << (registration.keycode % 8)))
                down = true;
        }
        std::free(reply);
        return down;
    }

    void dispatch(const HotkeyID& id) {
        // A handler may install or remove handlers.
        const auto handlers = handlers_;
        for (const auto& [token, handler] : handlers) {
            // Any answer other than noErr passes the press on; if nobody takes it, it is dropped.
            if (handler(id) == noErr)
                return;
        }
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    // Owned by this object and freed in the destructor, unlike the borrowed connection above.
    xcb_key_symbols_t* keySymbols_;
    std::vector<Registration> registrations_;
    std::map<int, Handler> handlers_;
    // The keycode of the press last taken, empty once it is released or unregistered.
    std::optional<xcb_keycode_t> heldKey_;
    // Starts with the usual Num Lock bit, matching the defaults in Masks, until a mapping has been
    // read.
    std::uint16_t ignoredMask_ = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
    Ref nextRef_ = 1;
    int nextHandler_ = 1;
    // Queued work and timers end with this object.
    QObject context_;
};

} // namespace

std::unique_ptr<GlobalHotkeys> GlobalHotkeys::forApplication() {
    if (DesktopSession::isWayland())
        return std::make_unique<PortalGlobalHotkeys>();
    // Null when Qt runs on a platform other than X11, such as offscreen.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return std::make_unique<UnavailableGlobalHotkeys>();
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Grabs are made on the root window of the first screen.
    return std::make_unique<X11GlobalHotkeys>(connection, screen->root);
}

} // namespace veltrip
