#pragma once

#include "VeltripCore/Rename/BatchRenameTransform.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace veltrip::BatchRename {

// One item offered for renaming, with the facts about it that the caller looked up.
struct Source {
    std::string path; // trailing "/" removed ("/" stays "/")
    bool exists = false;
    bool isDirectory = false;
    std::optional<std::string> dateToken; // "YYYY-MM-DD" for the date transform; none when unknown
    // What the volume that holds the item does with names: whether two names that differ only in
    // letter case are one name there (taken so when unknown, which only ever blocks more), and the
    // longest name it takes, in bytes.
    bool folderIgnoresCase = true;
    std::size_t folderNameMax = 255;

    Source(std::string_view path, bool exists, bool isDirectory, std::optional<std::string> dateToken);

    bool operator==(const Source&) const = default;
};

// Running numbers never pass this many digits of padding, so a mistyped width cannot make a name
// longer than any file system accepts.
inline constexpr std::int64_t maxNumberPadding = 32;

// The new name of the item at zero-based `index` in the batch; one path component, not validated.
std::string transformedName(const Source& source, std::int64_t index, const Transform& transform);

} // namespace veltrip::BatchRename
