#pragma once

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/Rename/BatchRenameTransform.h"

#include "VeltripPlatform/DefaultsSuite.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Named, saved batch-rename transforms. The app is the only writer; the app and the menu program
// read the list under "renamePresets" in the app-group defaults suite. Built-in presets are never
// stored.
namespace veltrip::RenamePresets {

inline constexpr const char* defaultsKey = "renamePresets";
inline constexpr const char* screenshotCleanupID = "com.veltrip.builtin.screenshot";

struct RenamePreset {
    std::string id;
    std::string name;
    BatchRename::Transform transform;
    Date createdAt;
    Date updatedAt;

    RenamePreset() = default;
    // Keeps everything but the name, which is trimmed. Decoding bypasses this so that `normalize`
    // sees what was stored.
    RenamePreset(std::string id, std::string_view name, BatchRename::Transform transform, Date createdAt,
                 Date updatedAt);

    std::string summary() const;

    bool operator==(const RenamePreset&) const = default;
};

const std::vector<RenamePreset>& builtIns();

// The one-line description shown beside a preset.
std::string describe(const BatchRename::Transform& transform);

std::vector<RenamePreset> normalize(const std::vector<RenamePreset>& presets);
std::optional<RenamePreset> preset(std::string_view id, const std::vector<RenamePreset>& presets);
// A built-in preset wins over a user preset with the same id; without a list the stored one is read.
std::optional<RenamePreset>
resolve(std::string_view id, const std::optional<std::vector<RenamePreset>>& userPresets = std::nullopt);

std::vector<RenamePreset> saving(std::string_view name, const BatchRename::Transform& transform,
                                 const std::vector<RenamePreset>& presets, Date now,
                                 const std::function<std::string()>& newID = Uuid::make);
std::vector<RenamePreset> renaming(std::string_view id, std::string_view name,
                                   const std::vector<RenamePreset>& presets, Date now);
std::vector<RenamePreset> removing(std::string_view id, const std::vector<RenamePreset>& presets);

// The stored form: a compact JSON array of {"id","name","transform","createdAt","updatedAt"}. Every
// member is required; one bad element makes the whole list unreadable.
std::optional<std::string> jsonData(const std::vector<RenamePreset>& presets);
std::optional<std::vector<RenamePreset>> fromJSONData(std::string_view bytes);

// The stored list, normalised; empty when there is none or it cannot be read.
std::vector<RenamePreset> load();
// The same from a suite already opened (none: unavailable), such as a snapshot of it.
std::vector<RenamePreset> load(const std::optional<DefaultsSuite>& suite);
// Stores the normalised list; false when nothing was stored.
bool save(const std::vector<RenamePreset>& presets);

} // namespace veltrip::RenamePresets
