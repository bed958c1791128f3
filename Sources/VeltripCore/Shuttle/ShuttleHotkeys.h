#pragma once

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
