/*
 * Decides whether a window needs the repair and which way to flip it, and converts the flip to
 * text and back. Nothing is stored here: the caller keeps the repair count and passes it in.
 */
#include "VeltripCore/Windows/WindowSpaceRule.h"

namespace veltrip::WindowSpaceRule {

// Picks the opposite of the current behaviour, so the flip is a real change.
Flip flip(bool joinsAllSpaces) {
    return joinsAllSpaces ? Flip::leaveEverySpace : Flip::joinEverySpace;
}

// With maxRepairs at 1, a count of 0 allows a repair and a count of 1 blocks the next, until
// repairsAfterPutBack returns 0 for a window seen on screen.
bool needsRepair(bool visible, bool miniaturized, bool onScreen, bool onAnySpace, int repairs) {
    return visible && !miniaturized && !onScreen && !onAnySpace && repairs < maxRepairs;
}

int repairsAfterPutBack(bool onScreen, int repairs) {
    return onScreen ? 0 : repairs;
}

} // namespace veltrip::WindowSpaceRule

namespace veltrip {

std::string_view toString(WindowSpaceRule::Flip flip) {
    return flip == WindowSpaceRule::Flip::joinEverySpace ? "joinEverySpace" : "leaveEverySpace";
}

template <> std::optional<WindowSpaceRule::Flip> fromString<WindowSpaceRule::Flip>(std::string_view text) {
    if (text == "joinEverySpace")
        return WindowSpaceRule::Flip::joinEverySpace;
    if (text == "leaveEverySpace")
        return WindowSpaceRule::Flip::leaveEverySpace;
    return std::nullopt;
}

} // namespace veltrip
