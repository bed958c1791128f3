#pragma once

#include "VeltripCore/CompareSync/CompareSyncEntryKind.h"
#include "VeltripCore/Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrip::CompareSync {

// One item of a folder snapshot, as the caller found it on disk.
struct Entry {
    std::string relativePath; // normalised with `normalizeRelativePath`
    std::string fullPath;     // trailing "/" removed ("/" stays "/")
    EntryKind kind = EntryKind::file;
    std::optional<std::int64_t> byteSize;
    std::optional<Date> modifiedAt;

    Entry(std::string_view relativePath, std::string_view fullPath, EntryKind kind,
          std::optional<std::int64_t> byteSize, std::optional<Date> modifiedAt);

    bool operator==(const Entry&) const = default;
};

} // namespace veltrip::CompareSync
