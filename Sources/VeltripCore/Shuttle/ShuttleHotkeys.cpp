/*
 * Produces the shortcut labels and the notes that tell the user whether the shuttle's shortcuts
 * will work. displayString turns modifier bits into text, and clashNote, heldKeysNote,
 * unavailableNote and desktopNote each turn one kind of condition into finished sentences; the
 * first three return nothing when there is nothing to report. The wording for each shortcut is
 * held in the Words constants and reached through wordsFor. No function keeps state, so a note is
 * only as current as its arguments.
 */
#include "VeltripCore/Shuttle/ShuttleHotkeys.h"

#include "VeltripCore/Foundation/Text.h"

#include <algorithm>

namespace veltrip::ShuttleHotkeys {

// The modifiers are tested in a fixed order, so shiftKey | controlKey with "d" reads
// "Ctrl+Shift+D". Other bits are ignored, and with none of the four set only the letter remains.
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
    // The first entry found in clashingApps decides the note, so when several such programs run
    // only the earliest in the list is named.
    for (const auto& bundleID : running) {
        const auto app = clashingApps.find(bundleID);
        if (app == clashingApps.end())
            continue;
        const std::string& name = app->second;
        // Read from drop itself, so the note follows if that shortcut's keys change.
        const std::string keys = drop.displayString();
        return name + " is also running, and its recommended shortcuts use " + keys + " for First Third.  " +
               "If one press of " + keys + " also moves your window, change First Third in " + name +
               "'s settings.";
    }
    return std::nullopt;
}

namespace {

// How the desktop and the notes speak of each shortcut.
struct Words {
    // These are views, so they must point at text that outlives them, as the literals below do.
    std::string_view name;
    std::string_view description;
    // What it does, to follow "to".
    std::string_view purpose;
};
constexpr Words stageWords{"stage", "Stage the selection in the file manager on the Veltrip Shelf",
                           "stage the selection"};
constexpr Words dropWords{"drop", "Move the Veltrip Shelf's items into the folder open in the file manager",
                          "drop the Shelf into the front folder"};
constexpr Words shelfWords{"shelf", "Show or hide the Veltrip Shelf", "show or hide the Shelf"};

// Matches by id alone, so the keys do not matter. An id that is neither stage's nor drop's gets
// the Shelf's words, so a further shortcut needs its own branch here.
const Words& wordsFor(const Hotkey& hotkey) {
    return hotkey.id == stage.id ? stageWords : hotkey.id == drop.id ? dropWords : shelfWords;
}

std::string purpose(const Hotkey& hotkey) {
    return std::string(wordsFor(hotkey).purpose);
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& parts) {
    std::string text;
    // The last part is joined with " and ", the earlier ones with commas. With two parts the
    // second is already the last, so no comma appears; no parts give an empty string.
    for (std::size_t index = 0; index < parts.size(); ++index) {
        if (index > 0)
            text += index + 1 == parts.size() ? " and " : ", ";
        text += parts[index];
    }
    return text;
}

} // namespace

std::string_view name(const Hotkey& hotkey) {
    return wordsFor(hotkey).name;
}

std::string description(const Hotkey& hotkey) {
    return std::string(wordsFor(hotkey).description);
}

std::string desktopNote(const DesktopBinding& binding, const FileManagerName& fileManager) {
    using State = DesktopBinding::State;
    // Used by two states: ready always adds it, bound only when staging or dropping received keys.
    const std::string outOfReach = "Staging and dropping can't work in a Wayland session: they need the "
                                   "windows of " +
                                   fileManager.inSentence() + ", which Veltrip can't see there.";
    switch (binding.state) {
    case State::checking:
        return "Checking whether your desktop binds global shortcuts in this Wayland session…";
    case State::ready:
        return "In a Wayland session your desktop binds the shortcuts: switching the shuttle on asks it "
               "to, and it may ask you to confirm them or choose other keys. " +
               outOfReach;
    case State::binding:
        return "Waiting for your desktop to bind the shortcuts; it may be asking you to confirm them.";
    case State::refused:
        return "The shortcuts were declined when your desktop asked, so the shuttle has none. Switch the "
               "shuttle off and on again to be asked again.";
    // The reason lands between "because" and a full stop, so it has to read as a clause without
    // closing punctuation.
    case State::failed:
        return "Your desktop did not bind the shortcuts because " + binding.reason +
               ". Switch the shuttle off and on again to try again.";
    // The one listed state that goes on past the switch, where the granted shortcuts are compared
    // with the full set.
    case State::bound:
        break;
    }
    // Each hotkey in all lands in exactly one list: bound with keys, bound without keys, or absent
    // from the desktop's answer. Entries in binding.bound that match no known hotkey are not
    // mentioned.
    std::vector<std::string> withKeys, withoutKeys, missing;
    bool stagingOrDroppingBound = false;
    for (const auto& hotkey : all) {
        const auto found = std::find_if(binding.bound.begin(), binding.bound.end(),
                                        [&hotkey](const auto& entry) { return entry.first == hotkey; });
        // This test must precede the others, because found->second cannot be read when there is no
        // entry.
        if (found == binding.bound.end()) {
            missing.push_back(purpose(hotkey));
        } else if (found->second.empty()) {
            withoutKeys.push_back(purpose(hotkey));
        } else {
            withKeys.push_back(found->second + " to " + purpose(hotkey));
            // The Shelf's own shortcut is left out because the warning is about staging and
            // dropping. Those two count only when they have keys to press.
            stagingOrDroppingBound = stagingOrDroppingBound || hotkey != shelf;
        }
    }
    std::vector<std::string> sentences;
    if (!withKeys.empty())
        sentences.push_back("Your desktop bound " + listed(withKeys) + ".");
    if (!withoutKeys.empty())
        sentences.push_back("It gave no keys to " + listed(withoutKeys) +
                            ": choose them in your desktop's shortcut settings.");
    // The subject depends on what came before: if the other shortcuts were bound and only the
    // Shelf's is absent, this reads "It bound nothing to show or hide the Shelf"; as the first
    // sentence it starts with "Your desktop".
    if (!missing.empty())
        sentences.push_back((withKeys.empty() && withoutKeys.empty() ? "Your desktop" : "It") +
                            std::string(" bound nothing to ") + listed(missing) +
                            ". Switch the shuttle off and on again to ask again.");
    if (stagingOrDroppingBound)
        sentences.push_back(outOfReach);
    // A space goes before each sentence except the first, so the note has none at either end.
    std::string note;
    for (const auto& sentence : sentences)
        note += (note.empty() ? "" : " ") + sentence;
    return note;
}

// Unlike clashNote and heldKeysNote, this does not ask whether the shuttle is on, so the note is
// given either way.
std::optional<std::string> unavailableNote(bool shortcutsAvailable) {
    if (shortcutsAvailable)
        return std::nullopt;
    return "The shortcuts are not available in a Wayland session: keys reach a program there only "
           "through the desktop's own shortcuts. Sign in to an X11 session to use them.";
}

std::optional<std::string> heldKeysNote(bool shuttleOn, const std::vector<Hotkey>& heldElsewhere) {
    if (!shuttleOn || heldElsewhere.empty())
        return std::nullopt;
    std::vector<std::string> displayed;
    for (const auto& hotkey : heldElsewhere)
        displayed.push_back(hotkey.displayString());
    const std::string keys = listed(displayed);
    // Picks the wording to agree with the joined keys: one hotkey gives "is" and "it", two or more
    // give "are" and "them". Zero has already returned above.
    const bool one = heldElsewhere.size() == 1;
    return keys + (one ? " is" : " are") + " already taken by another program, so the shuttle can't use " +
           (one ? "it" : "them") + ". Free " + (one ? "it" : "them") +
           " in that program or in your desktop's keyboard shortcuts, then switch the shuttle off and on "
           "again.";
}

} // namespace veltrip::ShuttleHotkeys
