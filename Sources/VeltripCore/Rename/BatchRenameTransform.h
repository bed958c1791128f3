#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <nlohmann/json.hpp>

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace veltrip::BatchRename {

enum class ExtensionCase { lower, upper };

// The one rule a batch rename applies to every item. Rename presets store it as JSON: an object
// with one member named after the case, holding the case's parameters by label, e.g.
// {"findReplace":{"find":"a","replacement":"b"}} or {"extensionCase":{"_0":{"upper":{}}}}.
struct Transform {
    // The stem becomes base, separator and a running number; the extension stays.
    struct CustomName {
        std::string base;
        std::string separator;
        std::int64_t start = 0;
        std::int64_t padding = 0;
        bool operator==(const CustomName&) const = default;
    };
    struct FindReplace {
        std::string find;
        std::string replacement;
        bool operator==(const FindReplace&) const = default;
    };
    struct PrefixSuffix {
        std::string prefix;
        std::string suffix;
        bool operator==(const PrefixSuffix&) const = default;
    };
    // A running number and the separator in front of the whole name.
    struct Numbering {
        std::int64_t start = 0;
        std::int64_t padding = 0;
        std::string separator;
        bool operator==(const Numbering&) const = default;
    };
    // The running number replaces the stem.
    struct NumberingReplace {
        std::int64_t start = 0;
        std::int64_t padding = 0;
        bool operator==(const NumberingReplace&) const = default;
    };
    struct ExtensionCaseChange {
        ExtensionCase letterCase = ExtensionCase::lower;
        bool operator==(const ExtensionCaseChange&) const = default;
    };
    // The item's day token and the separator in front of the whole name.
    struct DateToken {
        std::string separator;
        bool operator==(const DateToken&) const = default;
    };
    struct CleanupWhitespace {
        bool operator==(const CleanupWhitespace&) const = default;
    };

    using Case = std::variant<CustomName, FindReplace, PrefixSuffix, Numbering, NumberingReplace,
                              ExtensionCaseChange, DateToken, CleanupWhitespace>;
    // The JSON member name of each case, in declaration order.
    static constexpr std::array<std::string_view, std::variant_size_v<Case>> caseNames = {
        "customName",       "findReplace",   "prefixSuffix", "numbering",
        "numberingReplace", "extensionCase", "dateToken",    "cleanupWhitespace"};

    Case value;

    Transform() : value(CleanupWhitespace{}) {}
    template <class C>
    requires std::constructible_from<Case, C> Transform(C c) : value(std::move(c)) {}

    std::string_view caseName() const { return caseNames[value.index()]; }

    bool operator==(const Transform&) const = default;
};

nlohmann::ordered_json toJSON(const Transform& transform);
// Throws on a form that does not read (an object naming no case or several gives "Invalid number of
// keys found, expected one."); `readTransform` is the boundary that turns that into a value.
Transform transformFromJSON(const nlohmann::json& json);

struct TransformReading {
    std::optional<Transform> transform;
    std::string error; // why it did not read; empty when it did
};
TransformReading readTransform(std::string_view bytes);

} // namespace veltrip::BatchRename

namespace veltrip {
std::string_view toString(BatchRename::ExtensionCase letterCase);
template <>
std::optional<BatchRename::ExtensionCase> fromString<BatchRename::ExtensionCase>(std::string_view text);
} // namespace veltrip
