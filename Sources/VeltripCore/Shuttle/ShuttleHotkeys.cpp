#include "VeltripCore/Shuttle/ShuttleHotkeys.h"

#include "VeltripCore/Foundation/Text.h"

namespace veltrip::ShuttleHotkeys {

std::string displayString(std::uint32_t modifiers, std::string_view letter) {
    std::string text;
    if (modifiers & controlKey)
        text += "Ctrl+";
    if (modifiers & optionKey)
        text += "Alt+";
    if (modifiers & shiftKey)
        text += "Shift+";
    if (modifiers & cmdKey)
        text += "Super+";
    return text + Text::uppercased(letter);
}

std::optional<std::string> clashNote(bool shuttleOn, const std::vector<std::string>& running) {
    if (!shuttleOn || running.empty())
        return std::nullopt;
    for (const auto& bundleID : running) {
        const auto app = clashingApps.find(bundleID);
        if (app == clashingApps.end())
            continue;
        const std::string& name = app->second;
        const std::string keys = drop.displayString();
        return name + " is also running, and its recommended shortcuts use " + keys + " for First Third.  " +
               "If one press of " + keys + " also moves your window, change First Third in " + name +
               "'s settings.";
    }
    return std::nullopt;
}

std::optional<std::string> unavailableNote(bool shortcutsAvailable) {
    if (shortcutsAvailable)
        return std::nullopt;
    return "The shortcuts are not available in a Wayland session: keys reach a program there only "
           "through the desktop's own shortcuts. Sign in to an X11 session to use them.";
}

std::optional<std::string> heldKeysNote(bool shuttleOn, const std::vector<Hotkey>& heldElsewhere) {
    if (!shuttleOn || heldElsewhere.empty())
        return std::nullopt;
    std::string keys;
    for (std::size_t index = 0; index < heldElsewhere.size(); ++index) {
        if (index > 0)
            keys += index + 1 == heldElsewhere.size() ? " and " : ", ";
        keys += heldElsewhere[index].displayString();
    }
    const bool one = heldElsewhere.size() == 1;
    return keys + (one ? " is" : " are") + " already taken by another program, so the shuttle can't use " +
           (one ? "it" : "them") + ".  Free " + (one ? "it" : "them") +
           " in that program or in your desktop's keyboard shortcuts, then switch the shuttle off and on "
           "again.";
}

} // namespace veltrip::ShuttleHotkeys
