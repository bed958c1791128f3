/*
 * Turns duplicate groups into rows and texts for display, without touching a file. model asks
 * DuplicateScan for the clean-up plan first and then walks the groups, so the keep and trash marks
 * follow the plan's own choice and the rows keep the order of the groups. cleanupKeptNote is
 * independent of it and needs only a count.
 */
#include "VeltripCore/Duplicates/DuplicateReview.h"

#include "VeltripCore/References/ReferenceFormat.h"

#include <fmt/format.h>

#include <unordered_set>

namespace veltrip::DuplicateReview {

namespace {

constexpr std::string_view separator = " \u00b7 ";

} // namespace

Model model(const std::vector<DuplicateScan::Group>& groups) {
    const DuplicateScan::CleanupPlan plan =
        DuplicateScan::cleanupPlan(groups, DuplicateScan::KeepRule::firstInGroup);
    // One set covers the trash paths of all groups, so marking a row is a lookup instead of a
    // search through the plan.
    const std::unordered_set<std::string> trashPaths(plan.trashPaths.begin(), plan.trashPaths.end());

    Model result;
    for (const auto& group : groups) {
        // Three copies of 100 bytes without other names give 200 here, and the summary then starts
        // with "1 group" and "2 duplicate files".
        const std::int64_t reclaim = group.reclaimableBytes();
        result.reclaimableBytes += reclaim;
        result.rows.push_back({true,
                               fmt::format("{} copies{}{} each", group.paths.size(), separator,
                                           ReferenceFormat::humanBytes(group.byteSize)),
                               group.everyMemberHasOtherNames()
                                   ? std::string("nothing to reclaim: hard links")
                                   : fmt::format("reclaim {}", ReferenceFormat::humanBytes(reclaim)),
                               Disposition::none, ""});
        for (const auto& path : group.paths)
            result.rows.push_back({false, ReferenceFormat::name(path), ReferenceFormat::parent(path),
                                   trashPaths.count(path) > 0 ? Disposition::trash : Disposition::keep,
                                   path});
    }
    result.groupCount = std::int64_t(groups.size());
    result.duplicateCount = std::int64_t(plan.trashPaths.size());
    if (groups.empty()) {
        result.summary = "No duplicates found.";
    } else {
        result.summary = fmt::format("{} {}{}{} duplicate {}{}{} reclaimable", result.groupCount,
                                     result.groupCount == 1 ? "group" : "groups", separator,
                                     result.duplicateCount, result.duplicateCount == 1 ? "file" : "files",
                                     separator, ReferenceFormat::humanBytes(result.reclaimableBytes));
    }
    return result;
}

std::optional<std::string> cleanupKeptNote(std::int64_t keptCount) {
    // Zero and negative counts both give no note; the singular has its own sentence because noun,
    // verb and pronoun all change.
    if (keptCount < 1)
        return std::nullopt;
    if (keptCount == 1)
        return "1 file was kept because it changed after the scan.";
    return fmt::format("{} files were kept because they changed after the scan.", keptCount);
}

} // namespace veltrip::DuplicateReview
