#include "VeltripCore/Duplicates/DuplicateScan.h"

#include "VeltripCore/References/ReferenceFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace veltrip::DuplicateScan {

Entry::Entry(std::string_view path, std::int64_t byteSize)
    : path(ReferenceFormat::stripTrailingSlashes(path)), byteSize(byteSize) {}

std::int64_t Group::reclaimableBytes() const {
    if (paths.empty())
        return 0;
    return byteSize * std::int64_t(paths.size() - 1);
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
        std::string path = ReferenceFormat::stripTrailingSlashes(entry.path);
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
    std::unordered_map<std::int64_t, std::unordered_map<std::string, std::size_t>> subBucketIndex;
    for (std::size_t position = 0; position < listed.size(); ++position) {
        const std::int64_t size = listed[position]->byteSize;
        if (sizeCounts[size] < 2)
            continue;
        std::optional<std::string> sig = signature(paths[position]);
        if (!sig)
            continue;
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
        if (bucket.positions.size() < 2)
            continue;
        Group group{bucket.byteSize, std::move(bucket.signature), {}};
        for (std::size_t position : bucket.positions)
            group.paths.push_back(paths[position]);
        found.push_back({std::move(group), bucket.positions.front()});
    }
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

CleanupPlan cleanupPlan(const std::vector<Group>& groups, KeepRule) {
    CleanupPlan plan;
    for (const Group& group : groups) {
        if (group.paths.empty())
            continue;
        plan.keepPaths.push_back(group.paths.front());
        plan.trashPaths.insert(plan.trashPaths.end(), group.paths.begin() + 1, group.paths.end());
    }
    return plan;
}

VerifiedCleanup verifiedCleanup(const std::vector<Group>& groups, KeepRule, const SameContent& sameContent) {
    VerifiedCleanup result;
    for (const Group& group : groups) {
        if (group.paths.empty())
            continue;
        const std::string& kept = group.paths.front();
        result.keepPaths.push_back(kept);
        for (auto it = group.paths.begin() + 1; it != group.paths.end(); ++it) {
            if (sameContent(kept, *it))
                result.trashPaths.push_back(*it);
            else
                result.skippedPaths.push_back(*it);
        }
    }
    return result;
}

} // namespace veltrip::DuplicateScan
