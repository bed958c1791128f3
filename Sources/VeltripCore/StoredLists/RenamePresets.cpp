/*
 * Keeps a list of named rename transforms, words each transform as a line of text, and converts
 * the list to and from its stored JSON. Functions that edit a list normalise it first and return a
 * new one, so a change reaches the defaults only when the result is passed to save. NamedRecords
 * does the general list work, and the code here supplies what is particular to a preset: trimming
 * its name, rejecting a blank one and coding the transform. The built-in presets stay outside the
 * list, and resolve looks at them before it.
 */
#include "VeltripCore/StoredLists/RenamePresets.h"

#include "VeltripCore/Channel/Preferences.h"

#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/StoredLists/NamedRecords.h"
#include "VeltripCore/StoredLists/StoredList.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace veltrip::RenamePresets {

namespace {

using BatchRename::Transform;

std::string inQuotes(std::string_view text) {
    return fmt::format("\"{}\"", text);
}

} // namespace

// The initialisers read the parameters, which hide the members of the same name, so the trimmed
// text is the argument and not the still empty member.
RenamePreset::RenamePreset(std::string id, std::string_view name, BatchRename::Transform transform,
                           Date createdAt, Date updatedAt)
    : id(std::move(id)), name(Text::trimmed(name)), transform(std::move(transform)), createdAt(createdAt),
      updatedAt(updatedAt) {}

std::string RenamePreset::summary() const {
    return describe(transform);
}

const std::vector<RenamePreset>& builtIns() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The fixed dates make the preset compare equal from run to run.
    static const std::vector<RenamePreset> presets = {
        RenamePreset(screenshotCleanupID, "Clean Up Screenshot Names",
                     Transform::FindReplace{"Screenshot ", ""}, Date::fromUnix(0), Date::fromUnix(0))};
    return presets;
}

std::string describe(const BatchRename::Transform& transform) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Transform::CustomName>) {
                // A blank base counts as none: with start 1 and padding 3, a base of two spaces
                // gives: Number from 1 (pad 3). A base of " Trip " with separator "-" gives: Name
                // "Trip" then number from 1 (pad 3, separator "-").
                const std::string base = Text::trimmed(c.base);
                if (base.empty())
                    return fmt::format("Number from {} (pad {})", c.start, c.padding);
                return fmt::format("Name {} then number from {} (pad {}, separator {})", inQuotes(base),
                                   c.start, c.padding, inQuotes(c.separator));
            } else if constexpr (std::is_same_v<C, Transform::FindReplace>) {
                return fmt::format("Replace {} with {}", inQuotes(c.find), inQuotes(c.replacement));
            } else if constexpr (std::is_same_v<C, Transform::PrefixSuffix>) {
                if (!c.prefix.empty() && !c.suffix.empty())
                    return fmt::format("Add prefix {} and suffix {}", inQuotes(c.prefix), inQuotes(c.suffix));
                if (!c.prefix.empty())
                    return "Add prefix " + inQuotes(c.prefix);
                if (!c.suffix.empty())
                    return "Add suffix " + inQuotes(c.suffix);
                return "Add prefix/suffix";
            } else if constexpr (std::is_same_v<C, Transform::Numbering>) {
                return fmt::format("Number from {} (pad {}, separator {})", c.start, c.padding,
                                   inQuotes(c.separator));
            } else if constexpr (std::is_same_v<C, Transform::NumberingReplace>) {
                return fmt::format("Number, replacing name, from {} (pad {})", c.start, c.padding);
            } else if constexpr (std::is_same_v<C, Transform::ExtensionCaseChange>) {
                return c.letterCase == BatchRename::ExtensionCase::upper ? "Uppercase extension"
                                                                         : "Lowercase extension";
            } else if constexpr (std::is_same_v<C, Transform::DateToken>) {
                return fmt::format("Prepend date (separator {})", inQuotes(c.separator));
            } else {
                // Every alternative not named above ends here, so a new transform needs a branch
                // of its own before this one.
                return "Clean up whitespace";
            }
        },
        transform.value);
}

std::vector<RenamePreset> normalize(const std::vector<RenamePreset>& presets) {
    // A preset dropped for its blank name does not claim its id.
    return NamedRecords::normalized(
        presets,
        [](const RenamePreset& stored) {
            // Decoded presets hold the name as stored. Rebuilding them through the constructor
            // trims it before the test below, so a name of spaces becomes empty and its preset is
            // dropped.
            return RenamePreset(stored.id, stored.name, stored.transform, stored.createdAt, stored.updatedAt);
        },
        [](const RenamePreset& cleaned) { return !cleaned.name.empty(); });
}

std::optional<RenamePreset> preset(std::string_view id, const std::vector<RenamePreset>& presets) {
    return NamedRecords::find(id, normalize(presets));
}

std::optional<RenamePreset> resolve(std::string_view id,
                                    const std::optional<std::vector<RenamePreset>>& userPresets) {
    for (const auto& builtIn : builtIns()) {
        // A match returns before the user list is touched, so asking for a built-in id does not
        // read the defaults.
        if (builtIn.id == id)
            return builtIn;
    }
    // Only an absent list is loaded; an empty one is searched as given and finds nothing.
    return preset(id, userPresets ? *userPresets : load());
}

std::vector<RenamePreset> saving(std::string_view name, const BatchRename::Transform& transform,
                                 const std::vector<RenamePreset>& presets, Date now,
                                 const std::function<std::string()>& newID) {
    const std::string trimmedName = Text::trimmed(name);
    // A blank name adds nothing, yet the caller still gets the list normalised, as on the other
    // path.
    if (trimmedName.empty())
        return normalize(presets);
    return NamedRecords::saving(
        trimmedName, normalize(presets), now, newID,
        [&](std::string id, std::string_view presetName, Date createdAt, Date updatedAt) {
            return RenamePreset(std::move(id), presetName, transform, createdAt, updatedAt);
        });
}

std::vector<RenamePreset> renaming(std::string_view id, std::string_view name,
                                   const std::vector<RenamePreset>& presets, Date now) {
    return NamedRecords::renaming(id, Text::trimmed(name), normalize(presets), now);
}

std::vector<RenamePreset> removing(std::string_view id, const std::vector<RenamePreset>& presets) {
    return NamedRecords::removing(id, normalize(presets));
}

std::optional<std::string> jsonData(const std::vector<RenamePreset>& presets) {
    return NamedRecords::jsonData(presets, [](const RenamePreset& preset, nlohmann::ordered_json& object) {
        // The member name must match the one fromJSONData requires, or a saved list would not read
        // back.
        object["transform"] = BatchRename::toJSON(preset.transform);
    });
}

std::optional<std::vector<RenamePreset>> fromJSONData(std::string_view bytes) {
    return NamedRecords::fromJSONData<RenamePreset>(
        bytes, [](const JsonCoding::json& object, RenamePreset& preset) {
            preset.transform = BatchRename::transformFromJSON(JsonCoding::required(object, "transform"));
        });
}

std::vector<RenamePreset> load() {
    return load(Preferences::appGroupSuite());
}

std::vector<RenamePreset> load(const std::optional<DefaultsSuite>& suite) {
    return NamedRecords::load(suite, defaultsKey, fromJSONData, normalize);
}

bool save(const std::vector<RenamePreset>& presets) {
    // Only the flag is passed on, so a caller learns that nothing was stored but not the reason.
    return NamedRecords::save(defaultsKey, presets, jsonData, fromJSONData, normalize, {}).stored;
}

} // namespace veltrip::RenamePresets
