/*
 * Tells a moving job from a copying one and declares the conversions to and from text.
 */
#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <optional>
#include <string_view>

namespace veltrip {

enum class FileOpKind { move, copy };

std::string_view toString(FileOpKind kind);
template <> std::optional<FileOpKind> fromString<FileOpKind>(std::string_view text);

} // namespace veltrip
