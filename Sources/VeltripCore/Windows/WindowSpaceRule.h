#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <chrono>
#include <optional>
#include <string_view>

// When a window the app has just shown sits on no desktop at all (it believes it is visible, the
// window server draws it nowhere), the app puts it back by briefly flipping whether it joins every
// desktop. These are the timings and the decisions of that repair, free of any window system.
namespace veltrip::WindowSpaceRule {

// Between a trigger and the check, so the window server has placed the window.
inline constexpr std::chrono::milliseconds readDelay{150};
// How long the flipped behaviour stays before it is put back.
inline constexpr std::chrono::milliseconds hold{300};
// Repairs per window until it is seen on screen again.
inline constexpr int maxRepairs = 1;

enum class Flip { joinEverySpace, leaveEverySpace };

Flip flip(bool joinsAllSpaces);
bool needsRepair(bool visible, bool miniaturized, bool onScreen, bool onAnySpace, int repairs);
int repairsAfterPutBack(bool onScreen, int repairs);

} // namespace veltrip::WindowSpaceRule

namespace veltrip {

std::string_view toString(WindowSpaceRule::Flip flip);
template <> std::optional<WindowSpaceRule::Flip> fromString<WindowSpaceRule::Flip>(std::string_view text);

} // namespace veltrip
