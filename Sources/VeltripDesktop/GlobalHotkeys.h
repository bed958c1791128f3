#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

    // `modifiers` in the classic hot-key bits (control 0x1000, option 0x0800, shift 0x0200,
    // command 0x0100); the key is the one that types `letter` on the current keyboard.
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

    // Whether this session delivers global shortcuts at all; without them every registration
    // answers `unavailable`.
    virtual bool takesShortcuts() const { return true; }

    // The X11 implementation on the application's own display connection when the app runs on
    // X11 outside a Wayland session; elsewhere one whose every registration answers `unavailable`:
    // in a Wayland session keys grabbed on X11 would only ever fire while an X11 window has the
    // focus.
    static std::unique_ptr<GlobalHotkeys> forApplication();
};

} // namespace veltrip
