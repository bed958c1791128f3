#pragma once

#include "VeltripCore/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip {

// The text forms "Copy Reference" can put on the clipboard.
enum class ReferenceCopyKind { path, name, parent, markdown, shell, info };

namespace ReferenceCopyKinds {
inline constexpr std::array<ReferenceCopyKind, 6> allCases = {
    ReferenceCopyKind::path,     ReferenceCopyKind::name,  ReferenceCopyKind::parent,
    ReferenceCopyKind::markdown, ReferenceCopyKind::shell, ReferenceCopyKind::info};
} // namespace ReferenceCopyKinds

std::string_view toString(ReferenceCopyKind kind);
template <> std::optional<ReferenceCopyKind> fromString<ReferenceCopyKind>(std::string_view text);

} // namespace veltrip
