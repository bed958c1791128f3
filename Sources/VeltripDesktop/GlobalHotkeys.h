#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltrip {

// System-wide shortcuts: a key held with modifiers that reaches this app whichever window has the
// keyboard. Every registration carries a four-character signature and a number, which come back
// with each press so that several owners in one process can tell their presses apart. Main thread
// only.
class GlobalHotkeys {
public:
    struct HotkeyID {
        std::string signature;
        std::uint32_t id = 0;

        bool operator==(const HotkeyID&) const = default;
    };
    using Ref = std::uint64_t;

    // The status of a registration: 0 when it holds, else why not (an X error code on X11, such
    // as BadAccess when another client holds the same keys).
    static constexpr int noErr = 0;
    static constexpr int badAccess = 10;
    // The letter has no key on this keyboard.
    static constexpr int noKeyForLetter = -1;
    // No window system that takes global shortcuts (no X display).
    static constexpr int unavailable = -2;
    // What a handler answers for a press it leaves to the next handler.
    static constexpr int eventNotHandled = -9874;

    // Answers noErr when it took the press, eventNotHandled to pass it on.
    using Handler = std::function<int(const HotkeyID& id)>;

    virtual ~GlobalHotkeys() = default;

    // The classic hot-key modifier bits: Control, Option (Alt), Shift, Command (Super).
    static constexpr std::uint32_t controlBit = 0x1000;
    static constexpr std::uint32_t optionBit = 0x0800;
    static constexpr std::uint32_t shiftBit = 0x0200;
    static constexpr std::uint32_t commandBit = 0x0100;

    // `modifiers` in those bits; the key is the one that types `letter` on the current keyboard.
    virtual int registerHotkey(const std::string& letter, std::uint32_t modifiers, const HotkeyID& id,
                               Ref& ref) = 0;
    virtual void unregisterHotkey(Ref ref) = 0;
    // Handlers see presses in the order they were installed, until one takes it. Presses run the
    // handlers in a later turn of the main loop, never inside the window system's event delivery.
    virtual int installHandler(Handler handler) = 0;
    virtual void removeHandler(int handler) = 0;
    // A registered key that is down keeps the keyboard to this app until it is released: synthetic
    // key presses meant for another window wait for that. Runs `then` once no registered key is
    // held, at once when none is.
    virtual void afterHotkeysReleased(std::function<void()> then) = 0;

    // How this session hands out global shortcuts.
    enum class Route {
        // Key by key and at once, through registerHotkey (X11).
        grabs,
        // All together through the desktop, which may ask the user, give other keys than asked for
        // or refuse, and answers later: bindThroughDesktop (the shortcuts portal of a Wayland
        // session). Every registerHotkey answers `unavailable`.
        desktop,
        // Still asking the desktop whether it binds shortcuts; `desktop` or `none` follows.
        checking,
        // Not at all: every registration answers `unavailable`.
        none,
    };
    virtual Route route() const { return Route::grabs; }
    // Runs `decided` on the main thread once `checking` has become `desktop` or `none`; one
    // handler at a time, an empty one removes it.
    virtual void setRouteHandler(std::function<void()> decided) { (void)decided; }

    // A shortcut for the desktop to bind: it keeps it by `name` from one run to the next and shows
    // the user `description`; the key held with `modifiers` that types `letter` is what to ask for.
    struct DesktopShortcut {
        std::string name;
        HotkeyID id;
        std::string letter;
        std::uint32_t modifiers = 0;
        std::string description;
    };
    // What the desktop made of them.
    struct DesktopBinding {
        enum class Outcome {
            bound,
            // Declined when the desktop asked the user.
            refused,
            failed,
            // The session turned out to bind no shortcuts.
            unavailable,
        };
        Outcome outcome = Outcome::unavailable;
        // By name, each shortcut it bound with the keys as it describes them (empty: no keys yet).
        std::vector<std::pair<std::string, std::string>> triggers;
        // Why it failed, to follow "because".
        std::string reason;

        bool operator==(const DesktopBinding&) const = default;
    };
    using BindingAnswer = std::function<void(const DesktopBinding& binding)>;
    // Where the route is `desktop` or `checking`: asks the desktop to bind all of `shortcuts`, one
    // request at a time. Presses of what it bound then reach the handlers as grabbed keys do, one
    // action per press. `answer` runs on the main thread, never inside this call, with what the
    // desktop made of them, and again whenever that changes (the user gave other keys, the desktop
    // ended the binding), until unbindThroughDesktop. Elsewhere it answers `unavailable` at once.
    virtual void bindThroughDesktop(std::vector<DesktopShortcut> shortcuts, BindingAnswer answer) {
        (void)shortcuts;
        answer(DesktopBinding{});
    }
    // Gives back what the desktop bound, or withdraws the request; its answer never comes.
    virtual void unbindThroughDesktop() {}

    // The X11 implementation on the application's own display connection when the app runs on
    // X11 outside a Wayland session. In a Wayland session the desktop's shortcuts portal on the
    // session bus, where it offers one: keys grabbed on X11 there would only ever fire while an
    // X11 window has the focus. Elsewhere one whose every registration answers `unavailable`.
    static std::unique_ptr<GlobalHotkeys> forApplication();
};

} // namespace veltrip
