/*
 * Keeps a list of named source and target folder pairs valid, searchable, editable and storable as
 * JSON. Lookups and edits are pure: they take a list, normalise it and return a result, so a
 * caller has to pass an edited list to `save` for it to last. Work common to named records goes
 * through `NamedRecords`, while the code here supplies the folder rules and the two path members
 * of the JSON. A pair is judged by `isValidPair`, both when a preset is saved under a name and
 * when a list is cleaned.
 */
#include "VeltripCore/StoredLists/SyncPresets.h"

#include "VeltripCore/Channel/Preferences.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/StoredLists/NamedRecords.h"
#include "VeltripCore/StoredLists/StoredList.h"

#include <algorithm>
#include <unordered_set>

namespace veltrip::SyncPresets {

namespace {

// Expects normalised paths, with no trailing slash on `folder` unless it is the root. A path does
// not lie inside itself.
bool liesInside(std::string_view path, std::string_view folder) {
    // The root already ends in the separator, so the general test below would look for a second
    // one: for "/Users" it would find "U" at index 1 and answer no.
    if (folder == "/")
        return path.size() > 1 && path.front() == '/';
    // The size test comes first because it keeps `path[folder.size()]` in range. The slash test
    // makes the match end at a whole component: "/a/b/c" is inside "/a/b", but "/a/bc" is not.
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           path[folder.size()] == '/';
}

} // namespace

// Cleans but rejects nothing: an empty name or nested folders still give a preset, which
// `normalize` drops later.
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
    // Nesting is tested both ways, since either folder may be the outer one: "/a" with "/a/b"
    // fails whichever is the source.
    return !from.empty() && !to.empty() && from != to && !liesInside(from, to) && !liesInside(to, from);
}

std::string describe(std::string_view sourcePath, std::string_view targetPath) {
    return Favorites::defaultLabel(sourcePath) + " \u2192 " + Favorites::defaultLabel(targetPath);
}

std::vector<SyncPreset> normalize(const std::vector<SyncPreset>& presets) {
    // A preset dropped for its name or folders does not claim its id.
    return NamedRecords::normalized(
        presets,
        [](const SyncPreset& stored) {
            // Rebuilding through the constructor cleans records whose fields were filled directly.
            // The filter below sees the cleaned form, so a name of blanks alone counts as empty.
            return SyncPreset(stored.id, stored.name, stored.sourcePath, stored.targetPath, stored.createdAt,
                              stored.updatedAt);
        },
        [](const SyncPreset& cleaned) { return !cleaned.name.empty() && cleaned.isValid(); });
}

std::optional<SyncPreset> preset(std::string_view id, const std::vector<SyncPreset>& presets) {
    // The search runs on the cleaned list, so the id of a dropped preset finds nothing.
    return NamedRecords::find(id, normalize(presets));
}

std::vector<SyncPreset> saving(std::string_view name, std::string_view sourcePath,
                               std::string_view targetPath, const std::vector<SyncPreset>& presets, Date now,
                               const std::function<std::string()>& newID) {
    const std::string trimmedName = Text::trimmed(name);
    // Refused input gives back the cleaned list without the new preset, and no error is reported.
    if (trimmedName.empty() || !isValidPair(sourcePath, targetPath))
        return normalize(presets);
    return NamedRecords::saving(
        trimmedName, normalize(presets), now, newID,
        [&](std::string id, std::string_view presetName, Date createdAt, Date updatedAt) {
            // The constructor normalises the raw folders here, so the preset holds the same forms
            // that `isValidPair` compared.
            return SyncPreset(std::move(id), presetName, sourcePath, targetPath, createdAt, updatedAt);
        });
}

std::vector<SyncPreset> renaming(std::string_view id, std::string_view name,
                                 const std::vector<SyncPreset>& presets, Date now) {
    return NamedRecords::renaming(id, Text::trimmed(name), normalize(presets), now);
}

std::vector<SyncPreset> removing(std::string_view id, const std::vector<SyncPreset>& presets) {
    return NamedRecords::removing(id, normalize(presets));
}

std::optional<std::string> jsonData(const std::vector<SyncPreset>& presets) {
    return NamedRecords::jsonData(presets, [](const SyncPreset& preset, nlohmann::ordered_json& object) {
        object["sourcePath"] = preset.sourcePath;
        object["targetPath"] = preset.targetPath;
    });
}

std::optional<std::vector<SyncPreset>> fromJSONData(std::string_view bytes) {
    return NamedRecords::fromJSONData<SyncPreset>(
        bytes, [](const JsonCoding::json& object, SyncPreset& preset) {
            preset.sourcePath = JsonCoding::requiredValue<std::string>(object, "sourcePath");
            preset.targetPath = JsonCoding::requiredValue<std::string>(object, "targetPath");
        });
}

std::vector<SyncPreset> load() {
    return load(Preferences::appGroupSuite());
}

std::vector<SyncPreset> load(const std::optional<DefaultsSuite>& suite) {
    return NamedRecords::load(suite, defaultsKey, fromJSONData, normalize);
}

bool save(const std::vector<SyncPreset>& presets) {
    return NamedRecords::save(defaultsKey, presets, jsonData, fromJSONData, normalize, {}).stored;
}

} // namespace veltrip::SyncPresets
