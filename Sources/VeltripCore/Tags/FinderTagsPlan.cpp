/*
 * Answers what a planned tag change would do: which files change, how many, and what to write.
 * Nothing is cached: the answers come from `Change::changed` at each call, so they follow later
 * edits to `changes`.
 */
#include "VeltripCore/Tags/FinderTagsPlan.h"

#include <algorithm>
#include <fmt/format.h>

namespace veltrip::FinderTags {

std::vector<std::string> Plan::changedPaths() const {
    std::vector<std::string> paths;
    for (const auto& change : changes)
        if (change.changed())
            paths.push_back(change.path);
    return paths;
}

std::size_t Plan::changedCount() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(changes, [](const Change& c) { return c.changed(); }));
}

std::size_t Plan::unchangedCount() const {
    // The changed entries are part of `changes`, so this unsigned subtraction cannot wrap.
    return changes.size() - changedCount();
}

bool Plan::isEmpty() const {
    return changedCount() == 0;
}

std::vector<FileTags> Plan::writes() const {
    std::vector<FileTags> writes;
    for (const auto& change : changes)
        if (change.changed())
            writes.emplace_back(change.path, change.after);
    return writes;
}

std::string Plan::logLine() const {
    return fmt::format("finder tags: {} changed={} unchanged={}", opLabel, changedCount(), unchangedCount());
}

} // namespace veltrip::FinderTags
