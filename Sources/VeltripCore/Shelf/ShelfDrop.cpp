/*
 * Turns loaded drop items into paths and reports what adding them to the Shelf changes. paths
 * sends each item through path and leaves out those without a local path; add merges a path list
 * through Shelf::adding and compares the outcome with the earlier items. The caller's list stays
 * as it was, and the new one is returned in AddResult.
 */
#include "VeltripCore/Shelf/ShelfDrop.h"

#include "VeltripCore/Foundation/FileURI.h"
#include "VeltripCore/Foundation/LogFormat.h"

#include <fmt/format.h>

#include <unordered_set>

namespace veltrip::ShelfDrop {

std::string AddResult::logLine() const {
    return fmt::format("shelf drop: added paths={} count {}->{}", LogFormat::list(addedPaths), beforeCount,
                       afterCount);
}

std::optional<std::string> path(const LoadedItem& item) {
    if (item.kind == LoadedItem::Kind::unsupported)
        return std::nullopt;
    // The three other kinds share one parser, so a plain text counts only when a local path can be
    // read from it.
    return FileURI::localPath(item.value);
}

std::vector<std::string> paths(const std::vector<LoadedItem>& items) {
    std::vector<std::string> found;
    for (const auto& item : items) {
        if (auto itemPath = path(item))
            found.push_back(std::move(*itemPath));
    }
    return Shelf::normalize(found);
}

AddResult add(const std::vector<std::string>& paths, const std::vector<Shelf::Item>& items, Date now) {
    AddResult result;
    result.items = Shelf::adding(paths, items, now);
    // Compared by path, not by id, so a path already on the Shelf is not reported as added.
    std::unordered_set<std::string> before;
    for (const auto& item : items)
        before.insert(item.path);
    for (const auto& item : result.items) {
        if (before.count(item.path) == 0)
            result.addedPaths.push_back(item.path);
    }
    result.beforeCount = static_cast<long long>(items.size());
    result.afterCount = static_cast<long long>(result.items.size());
    return result;
}

} // namespace veltrip::ShelfDrop
