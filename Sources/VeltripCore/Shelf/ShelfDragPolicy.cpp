/*
 * Decides what a drag out of the Shelf carries and, once it ends, which paths leave the Shelf.
 * plan tests existence while it gathers the chosen items; its result then goes to completion with
 * the reported operation, and the paths are tested again only for a move. Neither function changes
 * the Shelf: the caller applies the result.
 */
#include "VeltripCore/Shelf/ShelfDragPolicy.h"

#include "VeltripCore/Foundation/LogFormat.h"

#include <fmt/format.h>

#include <unordered_set>

namespace veltrip::ShelfDragPolicy {

std::string Plan::logLine() const {
    return "shelf drag: plan paths=" + LogFormat::list(paths) + " missing=" + LogFormat::list(missingPaths);
}

std::string Completion::logLine() const {
    return fmt::format("shelf drag: completion operation={} remove={} keep={} ambiguous={}",
                       toString(operation), LogFormat::list(removePaths), LogFormat::list(keepPaths),
                       LogFormat::list(ambiguousPaths));
}

Plan plan(const std::vector<Shelf::Item>& items, const std::set<std::string>& selectedIDs,
          const std::string& anchorID, const PathTest& exists) {
    // With a and b selected, anchor b carries both and anchor c carries c alone.
    const std::set<std::string> chosen =
        selectedIDs.count(anchorID) > 0 ? selectedIDs : std::set<std::string>{anchorID};
    Plan result;
    std::unordered_set<std::string> seen;
    for (const auto& item : items) {
        // The id is tested first so that an unchosen item does not claim its path and hide a
        // chosen one further down.
        if (chosen.count(item.id) == 0 || !seen.insert(item.path).second)
            continue;
        if (exists(item.path)) {
            result.itemIDs.push_back(item.id);
            result.paths.push_back(item.path);
        } else {
            result.missingPaths.push_back(item.path);
        }
    }
    return result;
}

Completion completion(const Plan& plan, CompletionOperation operation, const PathTest& stillExists) {
    Completion result;
    result.operation = operation;
    switch (operation) {
    case CompletionOperation::copy:
    case CompletionOperation::cancelled:
        result.keepPaths = plan.paths;
        break;
    case CompletionOperation::ambiguous:
        // The two lists overlap here: an ambiguous path is also a kept one, so list sizes do not
        // add up to the plan's.
        result.keepPaths = plan.paths;
        result.ambiguousPaths = plan.paths;
        break;
    case CompletionOperation::move:
        // With /a gone and /b still there, /a goes to removePaths and /b to both other lists.
        for (const auto& path : plan.paths)
            (stillExists(path) ? result.keepPaths : result.removePaths).push_back(path);
        // Moved yet still in its old place: the destination did something else, so the reference stays.
        result.ambiguousPaths = result.keepPaths;
        break;
    }
    return result;
}

} // namespace veltrip::ShelfDragPolicy

namespace veltrip {

std::string_view toString(ShelfDragPolicy::CompletionOperation operation) {
    using O = ShelfDragPolicy::CompletionOperation;
    switch (operation) {
    case O::copy:
        return "copy";
    case O::move:
        return "move";
    case O::cancelled:
        return "cancelled";
    case O::ambiguous:
        return "ambiguous";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // about an unhandled enumerator.
    return "ambiguous";
}

} // namespace veltrip
