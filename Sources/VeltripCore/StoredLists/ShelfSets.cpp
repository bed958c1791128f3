#include "VeltripCore/StoredLists/ShelfSets.h"

#include "VeltripCore/Channel/Preferences.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/StoredLists/StoredList.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace veltrip::ShelfSets {

namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return Text::lowercased(a) == Text::lowercased(b);
}

} // namespace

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

std::vector<std::string> normalizePaths(const std::vector<std::string>& paths) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    for (const auto& path : paths) {
        std::string normalized = Favorites::normalizePath(path);
        if (normalized.empty() || !seen.insert(normalized).second)
            continue;
        result.push_back(std::move(normalized));
    }
    return result;
}

std::vector<ShelfSet> normalize(const std::vector<ShelfSet>& sets) {
    std::vector<ShelfSet> result;
    std::unordered_set<std::string> takenIDs;
    for (const auto& stored : sets) {
        ShelfSet cleaned(stored.id, stored.name, stored.paths, stored.createdAt, stored.updatedAt);
        // A set dropped for its name or paths does not claim its id.
        if (cleaned.name.empty() || cleaned.paths.empty() || takenIDs.count(cleaned.id) > 0)
            continue;
        takenIDs.insert(cleaned.id);
        result.push_back(std::move(cleaned));
    }
    return result;
}

std::optional<ShelfSet> set(std::string_view id, const std::vector<ShelfSet>& sets) {
    for (auto& candidate : normalize(sets)) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::vector<ShelfSet> saving(std::string_view name, const std::vector<std::string>& paths,
                             const std::vector<ShelfSet>& sets, Date now,
                             const std::function<std::string()>& newID) {
    const std::string trimmedName = Text::trimmed(name);
    const std::vector<std::string> cleanedPaths = normalizePaths(paths);
    std::vector<ShelfSet> result = normalize(sets);
    if (trimmedName.empty() || cleanedPaths.empty())
        return result;
    auto existing = std::find_if(result.begin(), result.end(), [&](const ShelfSet& candidate) {
        return sameNameIgnoringCase(candidate.name, trimmedName);
    });
    if (existing != result.end()) {
        // The stored name keeps the letter case it was first saved with.
        *existing = ShelfSet(existing->id, existing->name, cleanedPaths, existing->createdAt, now);
        return result;
    }
    result.emplace_back(newID(), trimmedName, cleanedPaths, now, now);
    return result;
}

std::vector<ShelfSet> renaming(std::string_view id, std::string_view name, const std::vector<ShelfSet>& sets,
                               Date now) {
    const std::string trimmedName = Text::trimmed(name);
    std::vector<ShelfSet> result = normalize(sets);
    if (trimmedName.empty())
        return result;
    const bool nameTaken = std::any_of(result.begin(), result.end(), [&](const ShelfSet& other) {
        return other.id != id && sameNameIgnoringCase(other.name, trimmedName);
    });
    if (nameTaken)
        return result;
    for (auto& candidate : result) {
        if (candidate.id == id)
            candidate = ShelfSet(candidate.id, trimmedName, candidate.paths, candidate.createdAt, now);
    }
    return result;
}

std::vector<ShelfSet> removing(std::string_view id, const std::vector<ShelfSet>& sets) {
    std::vector<ShelfSet> result = normalize(sets);
    std::erase_if(result, [&](const ShelfSet& candidate) { return candidate.id == id; });
    return result;
}

SetStatus status(const ShelfSet& set, const PathTest& exists) {
    SetStatus result{set.id, set.name, {}, {}};
    for (auto& path : normalizePaths(set.paths))
        (exists(path) ? result.presentPaths : result.missingPaths).push_back(std::move(path));
    return result;
}

ReopenPlan reopenPlan(const ShelfSet& set, const PathTest& exists, const PathTest& isDirectory) {
    ReopenPlan plan;
    for (auto& path : normalizePaths(set.paths)) {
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
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& shelfSet : sets) {
        nlohmann::ordered_json object;
        object["id"] = shelfSet.id;
        object["name"] = shelfSet.name;
        object["paths"] = shelfSet.paths;
        object["createdAt"] = shelfSet.createdAt.secondsSince2001;
        object["updatedAt"] = shelfSet.updatedAt.secondsSince2001;
        array.push_back(std::move(object));
    }
    return StoredList::encode(array);
}

std::optional<std::vector<ShelfSet>> fromJSONData(std::string_view bytes) {
    using namespace JsonCoding;
    return StoredList::decode<ShelfSet>(bytes, [](const json& object) {
        ShelfSet shelfSet;
        shelfSet.id = requiredValue<std::string>(object, "id");
        shelfSet.name = requiredValue<std::string>(object, "name");
        shelfSet.paths = requiredValue<std::vector<std::string>>(object, "paths");
        shelfSet.createdAt = requiredDate(object, "createdAt");
        shelfSet.updatedAt = requiredDate(object, "updatedAt");
        return shelfSet;
    });
}

std::vector<ShelfSet> load() {
    return load(Preferences::appGroupSuite());
}

std::vector<ShelfSet> load(const std::optional<DefaultsSuite>& suite) {
    auto bytes = StoredList::read(suite, defaultsKey);
    if (!bytes)
        return {};
    auto sets = fromJSONData(*bytes);
    return sets ? normalize(*sets) : std::vector<ShelfSet>{};
}

StoredList::WriteResult save(const std::vector<ShelfSet>& sets) {
    auto bytes = jsonData(normalize(sets));
    if (!bytes)
        return {false, "a name or path is not valid UTF-8"};
    return StoredList::write(defaultsKey, *bytes,
                             [](std::string_view stored) { return fromJSONData(stored).has_value(); });
}

} // namespace veltrip::ShelfSets
