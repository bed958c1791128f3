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
    // The file has names besides this one (hard links): trashing this name frees nothing.
    bool hasOtherNames = false;

    Entry(std::string_view path, std::int64_t byteSize, bool hasOtherNames = false);

    bool operator==(const Entry&) const = default;
};

struct Group {
    std::int64_t byteSize = 0;
    std::string signature;
    std::vector<std::string> paths; // in the order the entries were given
    // The members whose file has other names, in the same order: trashing one frees nothing.
    std::vector<std::string> pathsWithOtherNames = {};

    // The members that stay: every one that has other names, or else the first.
    std::vector<std::string> keptPaths() const;
    // The members the clean-up trashes: all the others, in order.
    std::vector<std::string> trashPaths() const;
    // Nothing to trash, and so nothing to free: every member has other names.
    bool everyMemberHasOtherNames() const;
    // What trashing `trashPaths` frees.
    std::int64_t reclaimableBytes() const;

    bool operator==(const Group&) const = default;
};

// Which members stay: the first of the group, unless members have other names; those stay instead,
// since removing one of their names frees nothing (`Group::keptPaths`).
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
// matches the first copy that stays; the others are skipped.
VerifiedCleanup verifiedCleanup(const std::vector<Group>& groups, KeepRule keep,
                                const SameContent& sameContent);

} // namespace veltrip::DuplicateScan
