/*
 * Forms groups from entries and decides which members stay. groups drops repeated paths, buckets
 * the rest by size and then by signature, and sorts the buckets that have two or more members.
 * cleanupPlan and verifiedCleanup take such groups and both rely on Group::keptPaths and
 * Group::trashPaths, so they agree on what stays; the second also puts each candidate to a
 * comparison first. Content is known here only through the two callbacks, signature and
 * sameContent.
 */
#include "VeltripCore/Duplicates/DuplicateScan.h"

#include "VeltripCore/References/ReferenceFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace veltrip::DuplicateScan {

Entry::Entry(std::string_view path, std::int64_t byteSize, bool hasOtherNames)
    : path(ReferenceFormat::stripTrailingSlashes(path)), byteSize(byteSize), hasOtherNames(hasOtherNames) {}

std::vector<std::string> Group::keptPaths() const {
    // Members with other names displace the first one: with paths A, B, C and only B having other
    // names, B stays while A and C go to the trash.
    if (!pathsWithOtherNames.empty())
        return pathsWithOtherNames;
    if (paths.empty())
        return {};
    return {paths.front()};
}

std::vector<std::string> Group::trashPaths() const {
    const auto kept = keptPaths();
    std::vector<std::string> trash;
    for (const auto& path : paths) {
        if (std::find(kept.begin(), kept.end(), path) == kept.end())
            trash.push_back(path);
    }
    return trash;
}

bool Group::everyMemberHasOtherNames() const {
    // Comparing the counts is enough because groups fills pathsWithOtherNames only with members of
    // paths. An empty group gives false.
    return !paths.empty() && pathsWithOtherNames.size() == paths.size();
}

std::int64_t Group::reclaimableBytes() const {
    // Counted, not listed: groups are sorted by this.
    const std::size_t kept =
        pathsWithOtherNames.empty() ? std::min<std::size_t>(paths.size(), 1) : pathsWithOtherNames.size();
    // The subtraction is unsigned, so min keeps it from wrapping if more names are kept than there
    // are paths. Three paths of 100 bytes give 200, or 100 when two of them have other names.
    return byteSize * std::int64_t(paths.size() - std::min(kept, paths.size()));
}

std::string CleanupPlan::logLine() const {
    return fmt::format("duplicate scan: cleanup keep={} trash={}", keepPaths.size(), trashPaths.size());
}

std::string VerifiedCleanup::logLine() const {
    return fmt::format("duplicate cleanup: keep={} trash={} skipped={}", keepPaths.size(), trashPaths.size(),
                       skippedPaths.size());
}

std::vector<Group> groups(const std::vector<Entry>& entries, const Signature& signature) {
    // Entries that count, in order; their index here is their position.
    std::vector<const Entry*> listed;
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    for (const Entry& entry : entries) {
        // path is a public field and may have been changed after construction, so the slashes are
        // stripped again before paths are compared.
        std::string path = ReferenceFormat::stripTrailingSlashes(entry.path);
        // A path listed twice would otherwise form a group with itself, and the file would look
        // like its own duplicate.
        if (path.empty() || !seen.insert(path).second)
            continue;
        listed.push_back(&entry);
        paths.push_back(std::move(path));
    }

    std::unordered_map<std::int64_t, std::size_t> sizeCounts;
    for (const Entry* entry : listed)
        ++sizeCounts[entry->byteSize];

    // The signature sub-buckets in order of their first member, each holding positions.
    struct SubBucket {
        std::int64_t byteSize;
        std::string signature;
        std::vector<std::size_t> positions;
    };
    std::vector<SubBucket> subBuckets;
    // Maps size and then signature to a place in subBuckets. The vector keeps the order of first
    // appearance, which the unordered maps do not.
    std::unordered_map<std::int64_t, std::unordered_map<std::string, std::size_t>> subBucketIndex;
    for (std::size_t position = 0; position < listed.size(); ++position) {
        const std::int64_t size = listed[position]->byteSize;
        if (sizeCounts[size] < 2)
            continue;
        std::optional<std::string> sig = signature(paths[position]);
        if (!sig)
            continue;
        // The size of subBuckets is the place a new bucket is about to take, so it is stored
        // before the push_back. try_emplace copies the signature as its key, which leaves sig free
        // to be moved into the bucket.
        auto [it, isNew] = subBucketIndex[size].try_emplace(*sig, subBuckets.size());
        if (isNew)
            subBuckets.push_back({size, std::move(*sig), {}});
        subBuckets[it->second].positions.push_back(position);
    }

    struct Found {
        Group group;
        std::size_t firstPosition;
    };
    std::vector<Found> found;
    for (auto& bucket : subBuckets) {
        // A lone member shares its size with another file but not its signature, so it has no
        // duplicate.
        if (bucket.positions.size() < 2)
            continue;
        Group group{bucket.byteSize, std::move(bucket.signature), {}};
        for (std::size_t position : bucket.positions) {
            group.paths.push_back(paths[position]);
            if (listed[position]->hasOtherNames)
                group.pathsWithOtherNames.push_back(paths[position]);
        }
        found.push_back({std::move(group), bucket.positions.front()});
    }
    // A position lies in only one bucket, so firstPosition never ties and the order is fully
    // determined. Two groups that each free 200 bytes, one with 3 files of 100 and one with 2 of
    // 200, put the 200-byte files first.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const std::int64_t reclaimA = a.group.reclaimableBytes(), reclaimB = b.group.reclaimableBytes();
        if (reclaimA != reclaimB)
            return reclaimA > reclaimB;
        if (a.group.byteSize != b.group.byteSize)
            return a.group.byteSize > b.group.byteSize;
        return a.firstPosition < b.firstPosition;
    });

    std::vector<Group> result;
    result.reserve(found.size());
    for (auto& each : found)
        result.push_back(std::move(each.group));
    return result;
}

// The rule is left unnamed because KeepRule has a single value; the choice itself is made in
// Group::keptPaths.
CleanupPlan cleanupPlan(const std::vector<Group>& groups, KeepRule) {
    CleanupPlan plan;
    for (const Group& group : groups) {
        const auto kept = group.keptPaths();
        const auto trash = group.trashPaths();
        plan.keepPaths.insert(plan.keepPaths.end(), kept.begin(), kept.end());
        plan.trashPaths.insert(plan.trashPaths.end(), trash.begin(), trash.end());
    }
    return plan;
}

VerifiedCleanup verifiedCleanup(const std::vector<Group>& groups, KeepRule, const SameContent& sameContent) {
    VerifiedCleanup result;
    for (const Group& group : groups) {
        const auto kept = group.keptPaths();
        // kept.front() below needs at least one element; only a group without members has none.
        if (kept.empty())
            continue;
        result.keepPaths.insert(result.keepPaths.end(), kept.begin(), kept.end());
        for (const auto& candidate : group.trashPaths()) {
            // Each candidate is compared with the first kept path only, even when several stay. A
            // mismatch moves it to skippedPaths, so every candidate ends up in exactly one of the
            // two lists.
            if (sameContent(kept.front(), candidate))
                result.trashPaths.push_back(candidate);
            else
                result.skippedPaths.push_back(candidate);
        }
    }
    return result;
}

} // namespace veltrip::DuplicateScan
