#include "VeltripCore/StoredLists/RenamePresets.h"

#include "VeltripCore/Channel/Preferences.h"

#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/StoredLists/StoredList.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace veltrip::RenamePresets {

namespace {

using BatchRename::Transform;

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return Text::lowercased(a) == Text::lowercased(b);
}

std::string inQuotes(std::string_view text) {
    return fmt::format("\"{}\"", text);
}

} // namespace

RenamePreset::RenamePreset(std::string id, std::string_view name, BatchRename::Transform transform,
                           Date createdAt, Date updatedAt)
    : id(std::move(id)), name(Text::trimmed(name)), transform(std::move(transform)), createdAt(createdAt),
      updatedAt(updatedAt) {}

std::string RenamePreset::summary() const {
    return describe(transform);
}

const std::vector<RenamePreset>& builtIns() {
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
                return "Clean up whitespace";
            }
        },
        transform.value);
}

std::vector<RenamePreset> normalize(const std::vector<RenamePreset>& presets) {
    std::vector<RenamePreset> result;
    std::unordered_set<std::string> takenIDs;
    for (const auto& stored : presets) {
        RenamePreset cleaned(stored.id, stored.name, stored.transform, stored.createdAt, stored.updatedAt);
        // A preset dropped for its blank name does not claim its id.
        if (cleaned.name.empty() || takenIDs.count(cleaned.id) > 0)
            continue;
        takenIDs.insert(cleaned.id);
        result.push_back(std::move(cleaned));
    }
    return result;
}

std::optional<RenamePreset> preset(std::string_view id, const std::vector<RenamePreset>& presets) {
    for (auto& candidate : normalize(presets)) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::optional<RenamePreset> resolve(std::string_view id,
                                    const std::optional<std::vector<RenamePreset>>& userPresets) {
    for (const auto& builtIn : builtIns()) {
        if (builtIn.id == id)
            return builtIn;
    }
    return preset(id, userPresets ? *userPresets : load());
}

std::vector<RenamePreset> saving(std::string_view name, const BatchRename::Transform& transform,
                                 const std::vector<RenamePreset>& presets, Date now,
                                 const std::function<std::string()>& newID) {
    const std::string trimmedName = Text::trimmed(name);
    std::vector<RenamePreset> result = normalize(presets);
    if (trimmedName.empty())
        return result;
    auto existing = std::find_if(result.begin(), result.end(), [&](const RenamePreset& candidate) {
        return sameNameIgnoringCase(candidate.name, trimmedName);
    });
    if (existing != result.end()) {
        // The stored name keeps the letter case it was first saved with.
        *existing = RenamePreset(existing->id, existing->name, transform, existing->createdAt, now);
        return result;
    }
    result.emplace_back(newID(), trimmedName, transform, now, now);
    return result;
}

std::vector<RenamePreset> renaming(std::string_view id, std::string_view name,
                                   const std::vector<RenamePreset>& presets, Date now) {
    const std::string trimmedName = Text::trimmed(name);
    std::vector<RenamePreset> result = normalize(presets);
    if (trimmedName.empty())
        return result;
    const bool nameTaken = std::any_of(result.begin(), result.end(), [&](const RenamePreset& other) {
        return other.id != id && sameNameIgnoringCase(other.name, trimmedName);
    });
    if (nameTaken)
        return result;
    for (auto& candidate : result) {
        if (candidate.id == id)
            candidate =
                RenamePreset(candidate.id, trimmedName, candidate.transform, candidate.createdAt, now);
    }
    return result;
}

std::vector<RenamePreset> removing(std::string_view id, const std::vector<RenamePreset>& presets) {
    std::vector<RenamePreset> result = normalize(presets);
    std::erase_if(result, [&](const RenamePreset& candidate) { return candidate.id == id; });
    return result;
}

std::optional<std::string> jsonData(const std::vector<RenamePreset>& presets) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& preset : presets) {
        nlohmann::ordered_json object;
        object["id"] = preset.id;
        object["name"] = preset.name;
        object["transform"] = BatchRename::toJSON(preset.transform);
        object["createdAt"] = preset.createdAt.secondsSince2001;
        object["updatedAt"] = preset.updatedAt.secondsSince2001;
        array.push_back(std::move(object));
    }
    return StoredList::encode(array);
}

std::optional<std::vector<RenamePreset>> fromJSONData(std::string_view bytes) {
    using namespace JsonCoding;
    return StoredList::decode<RenamePreset>(bytes, [](const json& object) {
        RenamePreset preset;
        preset.id = requiredValue<std::string>(object, "id");
        preset.name = requiredValue<std::string>(object, "name");
        preset.transform = BatchRename::transformFromJSON(required(object, "transform"));
        preset.createdAt = requiredDate(object, "createdAt");
        preset.updatedAt = requiredDate(object, "updatedAt");
        return preset;
    });
}

std::vector<RenamePreset> load() {
    return load(Preferences::appGroupSuite());
}

std::vector<RenamePreset> load(const std::optional<DefaultsSuite>& suite) {
    auto bytes = StoredList::read(suite, defaultsKey);
    if (!bytes)
        return {};
    auto presets = fromJSONData(*bytes);
    return presets ? normalize(*presets) : std::vector<RenamePreset>{};
}

bool save(const std::vector<RenamePreset>& presets) {
    auto bytes = jsonData(normalize(presets));
    if (!bytes)
        return false;
    return StoredList::write(defaultsKey, *bytes,
                             [](std::string_view stored) { return fromJSONData(stored).has_value(); })
        .stored;
}

} // namespace veltrip::RenamePresets
