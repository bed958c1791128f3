#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veltrip::TagEditor {

// The Edit Tags panel's modes; the raw values are the segments of its mode control, in order.
enum class Mode { add = 0, set = 1, remove = 2, clear = 3 };

inline constexpr std::array<Mode, 4> allModes = {Mode::add, Mode::set, Mode::remove, Mode::clear};

// 0…3; anything else gives none.
std::optional<Mode> modeFromRaw(long long raw);
// "Add", "Set", "Remove", "Clear".
std::string_view label(Mode mode);
// Whether the mode reads the typed tag names (Clear does not).
bool usesText(Mode mode);

} // namespace veltrip::TagEditor
