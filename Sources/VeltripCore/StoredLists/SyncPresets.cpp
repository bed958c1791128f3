#include "VeltripCore/StoredLists/SyncPresets.h"

#include "VeltripCore/Channel/Preferences.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/StoredLists/StoredList.h"

#include <algorithm>
#include <unordered_set>

namespace veltrip::SyncPresets {

namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return Text::lowercased(a) == Text::lowercased(b);
}

bool liesInside(std::string_view path, std::string_view folder) {
    if (folder == "/")
        return path.size() > 1 && path.front() == '/';
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           path[folder.size()] == '/';
}

} // namespace

SyncPreset::SyncPreset(std::string id, std::string_view name, std::string_view sourcePath,
                       std::string_view targetPath, Date createdAt, Date updatedAt)
    : id(std::move(id)), name(Text::trimmed(name)), sourcePath(Favorites::normalizePath(sourcePath)),
      targetPath(Favorites::normalizePath(targetPath)), createdAt(createdAt), updatedAt(updatedAt) {}

bool SyncPreset::isValid() const {
    return isValidPair(sourcePath, targetPath);
}

std::string SyncPreset::summary() const {
    return describe(sourcePath, targetPath);
}

bool isValidPair(std::string_view source, std::string_view target) {
    const std::string from = Favorites::normalizePath(source);
    const std::string to = Favorites::normalizePath(target);
    return !from.empty() && !to.empty() && from != to && !liesInside(from, to) && !liesInside(to, from);
}

std::string describe(std::string_view sourcePath, std::string_view targetPath) {
    return Favorites::defaultLabel(sourcePath) + " \u2192 " + Favorites::defaultLabel(targetPath);
}

std::vector<SyncPreset> normalize(const std::vector<SyncPreset>& presets) {
    std::vector<SyncPreset> result;
    std::unordered_set<std::string> takenIDs;
    for (const auto& stored : presets) {
        SyncPreset cleaned(stored.id, stored.name, stored.sourcePath, stored.targetPath, stored.createdAt,
                           stored.updatedAt);
        // A preset dropped for its name or folders does not claim its id.
        if (cleaned.name.empty() || !cleaned.isValid() || takenIDs.count(cleaned.id) > 0)
            continue;
        takenIDs.insert(cleaned.id);
        result.push_back(std::move(cleaned));
    }
    return result;
}

std::optional<SyncPreset> preset(std::string_view id, const std::vector<SyncPreset>& presets) {
    for (auto& candidate : normalize(presets)) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::vector<SyncPreset> saving(std::string_view name, std::string_view sourcePath,
                               std::string_view targetPath, const std::vector<SyncPreset>& presets, Date now,
                               const std::function<std::string()>& newID) {
    const std::string trimmedName = Text::trimmed(name);
    std::vector<SyncPreset> result = normalize(presets);
    if (trimmedName.empty() || !isValidPair(sourcePath, targetPath))
        return result;
    auto existing = std::find_if(result.begin(), result.end(), [&](const SyncPreset& candidate) {
        return sameNameIgnoringCase(candidate.name, trimmedName);
    });
    if (existing != result.end()) {
        // The stored name keeps the letter case it was first saved with.
        *existing =
            SyncPreset(existing->id, existing->name, sourcePath, targetPath, existing->createdAt, now);
        return result;
    }
    result.emplace_back(newID(), trimmedName, sourcePath, targetPath, now, now);
    return result;
}

std::vector<SyncPreset> renaming(std::string_view id, std::string_view name,
                                 const std::vector<SyncPreset>& presets, Date now) {
    const std::string trimmedName = Text::trimmed(name);
    std::vector<SyncPreset> result = normalize(presets);
    if (trimmedName.empty())
        return result;
    const bool nameTaken = std::any_of(result.begin(), result.end(), [&](const SyncPreset& other) {
        return other.id != id && sameNameIgnoringCase(other.name, trimmedName);
    });
    if (nameTaken)
        return result;
    for (auto& candidate : result) {
        if (candidate.id == id)
            candidate = SyncPreset(candidate.id, trimmedName, candidate.sourcePath, candidate.targetPath,
                                   candidate.createdAt, now);
    }
    return result;
}

std::vector<SyncPreset> removing(std::string_view id, const std::vector<SyncPreset>& presets) {
    std::vector<SyncPreset> result = normalize(presets);
    std::erase_if(result, [&](const SyncPreset& candidate) { return candidate.id == id; });
    return result;
}

std::optional<std::string> jsonData(const std::vector<SyncPreset>& presets) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& preset : presets) {
        nlohmann::ordered_json object;
        object["id"] = preset.id;
        object["name"] = preset.name;
        object["sourcePath"] = preset.sourcePath;
        object["targetPath"] = preset.targetPath;
        object["createdAt"] = preset.createdAt.secondsSince2001;
        object["updatedAt"] = preset.updatedAt.secondsSince2001;
        array.push_back(std::move(object));
    }
    return StoredList::encode(array);
}

std::optional<std::vector<SyncPreset>> fromJSONData(std::string_view bytes) {
    using namespace JsonCoding;
    return StoredList::decode<SyncPreset>(bytes, [](const json& object) {
        SyncPreset preset;
        preset.id = requiredValue<std::string>(object, "id");
        preset.name = requiredValue<std::string>(object, "name");
        preset.sourcePath = requiredValue<std::string>(object, "sourcePath");
        preset.targetPath = requiredValue<std::string>(object, "targetPath");
        preset.createdAt = requiredDate(object, "createdAt");
        preset.updatedAt = requiredDate(object, "updatedAt");
        return preset;
    });
}

std::vector<SyncPreset> load() {
    return load(Preferences::appGroupSuite());
}

std::vector<SyncPreset> load(const std::optional<DefaultsSuite>& suite) {
    auto bytes = StoredList::read(suite, defaultsKey);
    if (!bytes)
        return {};
    auto presets = fromJSONData(*bytes);
    return presets ? normalize(*presets) : std::vector<SyncPreset>{};
}

bool save(const std::vector<SyncPreset>& presets) {
    auto bytes = jsonData(normalize(presets));
    if (!bytes)
        return false;
    return StoredList::write(defaultsKey, *bytes,
                             [](std::string_view stored) { return fromJSONData(stored).has_value(); })
        .stored;
}

} // namespace veltrip::SyncPresets
