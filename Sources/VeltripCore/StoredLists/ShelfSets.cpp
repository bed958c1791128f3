/*
 * Keeps named lists of paths, sorts the paths of a set by whether they exist and are directories,
 * and converts the sets to and from stored JSON. The constructor, saving and the two path checks
 * all clean paths with normalizePaths, and normalize drops a set left without a name or a path.
 * Edits return a new list, which is stored only when handed to save. Existence and kind are
 * decided by the tests the caller passes in.
 */
#include "VeltripCore/StoredLists/ShelfSets.h"

#include "VeltripCore/Channel/Preferences.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/StoredLists/NamedRecords.h"
#include "VeltripCore/StoredLists/StoredList.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace veltrip::ShelfSets {

ShelfSet::ShelfSet(std::string id, std::string_view name, const std::vector<std::string>& paths,
                   Date createdAt, Date updatedAt)
    : id(std::move(id)), name(Text::trimmed(name)), paths(normalizePaths(paths)), createdAt(createdAt),
      updatedAt(updatedAt) {}

std::string SetStatus::logLine() const {
    return fmt::format("shelf set: status name={} present={} missing={}", name, presentCount(),
                       missingCount());
}

std::string ReopenPlan::logLine() const {
    return fmt::format("shelf set: reopen open={} reveal={} missing={}", openPaths.size(), revealPaths.size(),
                       missingPaths.size());
}

// Keeps the first of equal paths, in order: "/a", "/b", "/a" leaves "/a", "/b". distinctPathCount
// in ShelfSetSummaries.cpp counts by the same cleaning, so the two must change together.
std::vector<std::string> normalizePaths(const std::vector<std::string>& paths) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    for (const auto& path : paths) {
        std::string normalized = Favorites::normalizePath(path);
        // The set of seen paths takes a copy, which leaves the text whole for the move below.
        if (normalized.empty() || !seen.insert(normalized).second)
            continue;
        result.push_back(std::move(normalized));
    }
    return result;
}

std::vector<ShelfSet> normalize(const std::vector<ShelfSet>& sets) {
    // A set dropped for its name or paths does not claim its id.
    return NamedRecords::normalized(
        sets,
        [](const ShelfSet& stored) {
            // Decoding leaves names and paths as stored, so each set is rebuilt through the
            // constructor before it is tested. summarize keeps sets by the same conditions and
            // must follow a change here.
            return ShelfSet(stored.id, stored.name, stored.paths, stored.createdAt, stored.updatedAt);
        },
        [](const ShelfSet& cleaned) { return !cleaned.name.empty() && !cleaned.paths.empty(); });
}

std::optional<ShelfSet> set(std::string_view id, const std::vector<ShelfSet>& sets) {
    return NamedRecords::find(id, normalize(sets));
}

std::vector<ShelfSet> saving(std::string_view name, const std::vector<std::string>& paths,
                             const std::vector<ShelfSet>& sets, Date now,
                             const std::function<std::string()>& newID) {
    const std::string trimmedName = Text::trimmed(name);
    const std::vector<std::string> cleanedPaths = normalizePaths(paths);
    // Both are tested after cleaning, so a list holding only empty paths adds no set, and the
    // existing sets come back normalised.
    if (trimmedName.empty() || cleanedPaths.empty())
        return normalize(sets);
    return NamedRecords::saving(
        trimmedName, normalize(sets), now, newID,
        [&](std::string id, std::string_view setName, Date createdAt, Date updatedAt) {
            return ShelfSet(std::move(id), setName, cleanedPaths, createdAt, updatedAt);
        });
}

std::vector<ShelfSet> renaming(std::string_view id, std::string_view name, const std::vector<ShelfSet>& sets,
                               Date now) {
    return NamedRecords::renaming(id, Text::trimmed(name), normalize(sets), now);
}

std::vector<ShelfSet> removing(std::string_view id, const std::vector<ShelfSet>& sets) {
    return NamedRecords::removing(id, normalize(sets));
}

SetStatus status(const ShelfSet& set, const PathTest& exists) {
    SetStatus result{set.id, set.name, {}, {}};
    // The fields of a set are open to change after construction, so its paths are cleaned again
    // and a repeat is not counted twice. The test sees the path before it is moved into the chosen
    // list.
    for (auto& path : normalizePaths(set.paths))
        (exists(path) ? result.presentPaths : result.missingPaths).push_back(std::move(path));
    return result;
}

ReopenPlan reopenPlan(const ShelfSet& set, const PathTest& exists, const PathTest& isDirectory) {
    ReopenPlan plan;
    for (auto& path : normalizePaths(set.paths)) {
        // Each path lands in one list: with a folder "/a", a file "/b.txt" and nothing at "/c",
        // the plan opens the first, reveals the second and reports the third as missing.
        if (!exists(path))
            plan.missingPaths.push_back(std::move(path));
        else if (isDirectory(path))
            plan.openPaths.push_back(std::move(path));
        else
            plan.revealPaths.push_back(std::move(path));
    }
    return plan;
}

std::optional<std::string> jsonData(const std::vector<ShelfSet>& sets) {
    return NamedRecords::jsonData(sets, [](const ShelfSet& shelfSet, nlohmann::ordered_json& object) {
        object["paths"] = shelfSet.paths;
    });
}

std::optional<std::vector<ShelfSet>> fromJSONData(std::string_view bytes) {
    return NamedRecords::fromJSONData<ShelfSet>(
        bytes, [](const JsonCoding::json& object, ShelfSet& shelfSet) {
            // Assigned directly, without cleaning, so a repeated or empty path stays until
            // normalize runs.
            shelfSet.paths = JsonCoding::requiredValue<std::vector<std::string>>(object, "paths");
        });
}

std::vector<ShelfSet> load() {
    return load(Preferences::appGroupSuite());
}

std::vector<ShelfSet> load(const std::optional<DefaultsSuite>& suite) {
    return NamedRecords::load(suite, defaultsKey, fromJSONData, normalize);
}

StoredList::WriteResult save(const std::vector<ShelfSet>& sets) {
    return NamedRecords::save(defaultsKey, sets, jsonData, fromJSONData, normalize,
                              "a name or path is not valid UTF-8");
}

} // namespace veltrip::ShelfSets
