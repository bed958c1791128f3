#pragma once

#include <array>
#include <optional>

namespace veltrip::ImageTools {

// Resize keeps each file's own format; convert writes every file in one chosen format, full size.
enum class Mode { resize = 0, convert = 1 };

inline constexpr std::array<Mode, 2> allModes{Mode::resize, Mode::convert};

// 0 and 1; anything else is none.
std::optional<Mode> modeFromRaw(int raw);

} // namespace veltrip::ImageTools
