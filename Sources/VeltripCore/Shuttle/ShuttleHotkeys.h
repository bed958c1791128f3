#pragma once

#include "VeltripCore/Foundation/FileManagerName.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The keyboard shuttle's three system-wide shortcuts, their display texts and the note about a
// known app whose own shortcuts collide with them. Settings shows these texts; the app's hot-key
// manager grabs the keys.
namespace veltrip::ShuttleHotkeys {

// Modifier bits in the classic hot-key encoding. Displayed as a PC keyboard names them ("Ctrl+Alt+S"):
// control, option as Alt, shift, command as Super, in that order whatever order the bits come in.
inline constexpr std::uint32_t controlKey = 0x1000;
inline constexpr std::uint32_t optionKey = 0x0800;
inline constexpr std::uint32_t shiftKey = 0x0200;
inline constexpr std::uint32_t cmdKey = 0x0100;

// Shared by all three shortcuts: Control plus Option (Alt on a PC keyboard).
inline constexpr std::uint32_t carbonModifiers = controlKey | optionKey;

std::string displayString(std::uint32_t modifiers, std::string_view letter);

struct Hotkey {
    std::uint32_t id = 0;      // the number a press carries back, after the signature
    std::uint32_t keyCode = 0; // the key's code on the ANSI layout of the original keyboard
    std::uint32_t carbonModifiers = 0;
    std::string letter; // the key is found from this letter on the local keyboard

    std::string displayString() const { return ShuttleHotkeys::displayString(carbonModifiers, letter); }

    bool operator==(const Hotkey&) const = default;
};

inline const Hotkey stage{1, 1, carbonModifiers, "S"};
inline const Hotkey drop{2, 2, carbonModifiers, "D"};
inline const Hotkey shelf{3, 0, carbonModifiers, "A"};
inline const std::vector<Hotkey> all{stage, drop, shelf};

// The four characters every registration carries, so a press is known to be ours.
inline constexpr std::string_view signature = "VTks";

// What a desktop that keeps its own list of shortcuts knows each of ours by, from one run to the next.
std::string_view name(const Hotkey& hotkey);
// What such a desktop shows the user for it.
std::string description(const Hotkey& hotkey);

// What a desktop that binds the shortcuts itself (the shortcuts portal of a Wayland session) made of
// the shuttle's.
struct DesktopBinding {
    enum class State {
        // Still asking the desktop whether it binds shortcuts.
        checking,
        // It does; the shuttle is off, so nothing is bound.
        ready,
        // Asked, no answer yet: the desktop may be asking the user.
        binding,
        bound,
        // Declined when the desktop asked the user.
        refused,
        failed,
    };
    State state = State::ready;
    // In the shuttle's order, each shortcut the desktop bound with the keys it describes for it
    // (empty: it bound the shortcut to no keys yet).
    std::vector<std::pair<Hotkey, std::string>> bound;
    // Why it failed, to follow "because".
    std::string reason;

    bool operator==(const DesktopBinding&) const = default;
};

// The note under the shuttle switch where the desktop binds the shortcuts: what it bound, and what
// the shortcuts can do in a Wayland session, where the file manager's windows are out of reach.
std::string desktopNote(const DesktopBinding& binding, const FileManagerName& fileManager);

// Bundle identifier → app name.
inline const std::map<std::string, std::string> clashingApps{{"com.knollsoft.Rectangle", "Rectangle"}};

// The note for the first running app, in the order given, known to use the drop shortcut itself.
std::optional<std::string> clashNote(bool shuttleOn, const std::vector<std::string>& running);

// The note for a session that delivers no global shortcuts (a Wayland session); none where it does.
std::optional<std::string> unavailableNote(bool shortcutsAvailable);

// The note for shortcuts the shuttle could not take because another program holds the same keys
// (the window system names no holder, so neither does the note); none when the shuttle is off or
// holds all of its keys.
std::optional<std::string> heldKeysNote(bool shuttleOn, const std::vector<Hotkey>& heldElsewhere);

} // namespace veltrip::ShuttleHotkeys
