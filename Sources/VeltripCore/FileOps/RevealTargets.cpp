#include "VeltripCore/FileOps/RevealTargets.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/References/ReferenceFormat.h"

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
        if (parent != normalized && exists(parent))
            targets.push_back(parent);
    }
    return targets;
}

} // namespace veltrip::RevealTargets
