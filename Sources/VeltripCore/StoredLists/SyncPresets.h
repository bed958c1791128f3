#pragma once

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/Uuid.h"

#include "VeltripPlatform/DefaultsSuite.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Named source and target folder pairs for compare and sync. The app is the only writer; the app and
// the menu program read the list under "syncPresets" in the app-group defaults suite.
namespace veltrip::SyncPresets {

inline constexpr const char* defaultsKey = "syncPresets";

struct SyncPreset {
    std::string id;
    std::string name;
    std::string sourcePath;
    std::string targetPath;
    Date createdAt;
    Date updatedAt;

    SyncPreset() = default;
    // Keeps the id and the dates, trims the name and normalises both folders. Decoding bypasses
    // this so that `normalize` sees what was stored.
    SyncPreset(std::string id, std::string_view name, std::string_view sourcePath,
               std::string_view targetPath, Date createdAt, Date updatedAt);

    bool isValid() const;
    // "Pictures → Backup"
    std::string summary() const;

    bool operator==(const SyncPreset&) const = default;
};

// Both folders non-empty and different, and neither inside the other (whole path components), so a
// sync can never copy a folder into itself.
bool isValidPair(std::string_view source, std::string_view target);
std::string describe(std::string_view sourcePath, std::string_view targetPath);

std::vector<SyncPreset> normalize(const std::vector<SyncPreset>& presets);
std::optional<SyncPreset> preset(std::string_view id, const std::vector<SyncPreset>& presets);

std::vector<SyncPreset> saving(std::string_view name, std::string_view sourcePath,
                               std::string_view targetPath, const std::vector<SyncPreset>& presets, Date now,
                               const std::function<std::string()>& newID = Uuid::make);
std::vector<SyncPreset> renaming(std::string_view id, std::string_view name,
                                 const std::vector<SyncPreset>& presets, Date now);
std::vector<SyncPreset> removing(std::string_view id, const std::vector<SyncPreset>& presets);

// The stored form: a compact JSON array of {"id","name","sourcePath","targetPath","createdAt",
// "updatedAt"}. Every member is required; one bad element makes the whole list unreadable.
std::optional<std::string> jsonData(const std::vector<SyncPreset>& presets);
std::optional<std::vector<SyncPreset>> fromJSONData(std::string_view bytes);

// The stored list, normalised; empty when there is none or it cannot be read.
std::vector<SyncPreset> load();
// The same from a suite already opened (none: unavailable), such as a snapshot of it.
std::vector<SyncPreset> load(const std::optional<DefaultsSuite>& suite);
// Stores the normalised list; false when nothing was stored.
bool save(const std::vector<SyncPreset>& presets);

} // namespace veltrip::SyncPresets
