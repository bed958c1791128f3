#pragma once

#include "VeltripCore/FileOps/FileInfo.h"
#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Gathers the info blocks' facts for the given paths; only the info text asks, once, for all paths.
using FileInfoProvider = std::function<std::vector<FileInfo>(const std::vector<std::string>& paths)>;

// The text "Copy Reference" of this kind puts on the clipboard for the paths.
std::string text(ReferenceCopyKind kind, const std::vector<std::string>& paths, const FileInfoProvider& info);

} // namespace veltrip
