/*
 * Turns recorded paths into what a file manager can be asked to show. resolve picks the item or
 * its parent folder for a path, and byFolder groups items under the folder that holds them. Both
 * keep the order of their input, and existence is asked only through the caller's predicate.
 */
#include "VeltripCore/FileOps/RevealTargets.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <map>
#include <set>

namespace veltrip::RevealTargets {

std::vector<std::string> resolve(const std::vector<std::string>& paths, const ExistsPredicate& exists) {
    std::vector<std::string> targets;
    std::set<std::string> seen;
    for (const auto& path : paths) {
        const std::string normalized = Favorites::normalizePath(path);
        if (normalized.empty() || !seen.insert(normalized).second)
            continue;
        if (exists(normalized)) {
            targets.push_back(normalized);
            continue;
        }
        const std::string parent = ReferenceFormat::parent(normalized);
        // A path that is its own parent was already found missing above, so it is not asked about
        // again.
        if (parent != normalized && exists(parent))
            targets.push_back(parent);
    }
    return targets;
}

std::vector<FolderItems> byFolder(const std::vector<std::string>& items) {
    std::vector<FolderItems> groups;
    std::map<std::string, std::size_t> positions;
    for (const auto& item : items) {
        std::string folder = ReferenceFormat::parent(item);
        // A new folder gets the index its group is about to take; a known one keeps its earlier
        // index.
        const auto [found, added] = positions.try_emplace(folder, groups.size());
        if (added)
            groups.push_back(FolderItems{std::move(folder), {}});
        groups[found->second].items.push_back(item);
    }
    return groups;
}

} // namespace veltrip::RevealTargets
