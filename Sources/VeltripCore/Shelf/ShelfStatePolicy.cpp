/*
 * Sorts Shelf items by whether their path still exists, for transfers and for cleaning up.
 * transferPlan first narrows the items to the selection and to distinct paths, while
 * missingItemIDs and cleanupMissing test each item, repeated paths included. Nothing is changed in
 * place: the caller applies the returned lists.
 */
#include "VeltripCore/Shelf/ShelfStatePolicy.h"

#include "VeltripCore/Foundation/LogFormat.h"

#include <unordered_set>

namespace veltrip::ShelfStatePolicy {

std::string TransferPlan::logLine() const {
    return "shelf transfer: plan scope=" + std::string(usesSelection ? "selected" : "all") +
           " paths=" + LogFormat::list(paths) + " missing=" + LogFormat::list(missingPaths);
}

std::string Cleanup::logLine() const {
    return "shelf cleanup: removed stale paths=" + LogFormat::list(removedPaths);
}

TransferPlan transferPlan(const std::vector<Shelf::Item>& items, const std::set<std::string>& selectedIDs,
                          const PathTest& exists) {
    // Drops selected ids that match no current item. With items a and b, the selection {x, a}
    // takes only a, while {x} leaves nothing valid and so takes both.
    std::set<std::string> valid;
    for (const auto& item : items) {
        if (selectedIDs.count(item.id) > 0)
            valid.insert(item.id);
    }
    TransferPlan plan;
    plan.usesSelection = !valid.empty();
    std::unordered_set<std::string> seen;
    for (const auto& item : items) {
        if (plan.usesSelection && valid.count(item.id) == 0)
            continue;
        // Comes after the scope check, so an unselected item cannot claim the path of a selected
        // one.
        if (!seen.insert(item.path).second)
            continue;
        // A selection whose files are all gone does not fall back to the whole Shelf: paths stays
        // empty.
        if (exists(item.path)) {
            plan.itemIDs.push_back(item.id);
            plan.paths.push_back(item.path);
        } else {
            plan.missingItemIDs.push_back(item.id);
            plan.missingPaths.push_back(item.path);
        }
    }
    return plan;
}

std::set<std::string> missingItemIDs(const std::vector<Shelf::Item>& items, const PathTest& exists) {
    std::set<std::string> missing;
    for (const auto& item : items) {
        if (!exists(item.path))
            missing.insert(item.id);
    }
    return missing;
}

Cleanup cleanupMissing(const std::vector<Shelf::Item>& items, const std::set<std::string>& selectedIDs,
                       const PathTest& exists) {
    Cleanup cleanup;
    for (const auto& item : items) {
        if (exists(item.path)) {
            cleanup.items.push_back(item);
            // The selection is rebuilt from kept items, so it never names a removed one.
            if (selectedIDs.count(item.id) > 0)
                cleanup.selectedIDs.insert(item.id);
        } else {
            cleanup.removedItemIDs.push_back(item.id);
            cleanup.removedPaths.push_back(item.path);
        }
    }
    return cleanup;
}

} // namespace veltrip::ShelfStatePolicy
