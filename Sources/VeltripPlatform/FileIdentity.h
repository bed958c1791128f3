#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrip {

// What tells one file apart from another that later took its path: the device and inode of the
// directory entry (links not followed), its size and its modification time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    // None when nothing can be examined at the path.
    static std::optional<FileIdentity> of(const std::string& path);

    bool operator==(const FileIdentity&) const = default;
};

} // namespace veltrip
