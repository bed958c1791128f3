#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Groups files of equal content and plans the clean-up that keeps one of each group. Reads no file:
// sizes arrive in the entries, content as a signature function, and the re-check before trashing as
// a comparison function.
namespace veltrip::DuplicateScan {

struct Entry {
    std::string path; // trailing "/" removed
    std::int64_t byteSize = 0;

    Entry(std::string_view path, std::int64_t byteSize);

    bool operator==(const Entry&) const = default;
};

struct Group {
    std::int64_t byteSize = 0;
    std::string signature;
    std::vector<std::string> paths; // in the order the entries were given; the first one stays

    // What trashing every member but one frees.
    std::int64_t reclaimableBytes() const;

    bool operator==(const Group&) const = default;
};

enum class KeepRule { firstInGroup };

struct CleanupPlan {
    std::vector<std::string> keepPaths;
    std::vector<std::string> trashPaths;

    bool isEmpty() const { return trashPaths.empty(); }
    std::size_t reclaimTrashCount() const { return trashPaths.size(); }
    std::string logLine() const;

    bool operator==(const CleanupPlan&) const = default;
};

struct VerifiedCleanup {
    std::vector<std::string> keepPaths;
    std::vector<std::string> trashPaths;
    std::vector<std::string> skippedPaths; // no longer the same as the kept copy

    bool isEmpty() const { return trashPaths.empty(); }
    std::size_t trashCount() const { return trashPaths.size(); }
    std::size_t skippedCount() const { return skippedPaths.size(); }
    std::string logLine() const;

    bool operator==(const VerifiedCleanup&) const = default;
};

// None when the file cannot be read; such a file belongs to no group.
using Signature = std::function<std::optional<std::string>(const std::string& path)>;
// (kept path, candidate path): whether the candidate still holds the kept file's bytes.
using SameContent = std::function<bool(const std::string& kept, const std::string& candidate)>;

// Groups of two or more entries of one size and one signature, the most reclaimable first (then the
// larger files, then the group listed first). `signature` is asked once for each entry whose size
// another entry shares, in entry order, and for no other.
std::vector<Group> groups(const std::vector<Entry>& entries, const Signature& signature);

CleanupPlan cleanupPlan(const std::vector<Group>& groups, KeepRule keep);

// Like `cleanupPlan`, but a candidate goes to the Trash only when `sameContent` says it still
// matches the copy that stays; the others are skipped.
VerifiedCleanup verifiedCleanup(const std::vector<Group>& groups, KeepRule keep,
                                const SameContent& sameContent);

} // namespace veltrip::DuplicateScan
