/*
 * Converts the rename rule to and from its preset JSON, an object whose single known member names
 * the case and holds its parameters. Writing visits the variant and labels each field; reading
 * finds the case name, uses its index to pick the alternative, and pulls the fields out with type
 * checks. The helpers throw on a form that does not fit, and `readTransform` turns the exception
 * into an error text. Both directions depend on the name tables having the same order as the
 * variant and the enum.
 */
#include "VeltripCore/Rename/BatchRenameTransform.h"

#include "VeltripCore/Foundation/JsonCoding.h"

#include <cmath>
#include <limits>

namespace veltrip::BatchRename {

namespace {

using JsonCoding::DecodeError;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr const char* wrongKeyCount = "Invalid number of keys found, expected one.";

// The member of `object` that names one of `names`; exactly one must be there, others are ignored.
template <std::size_t N>
std::size_t onlyCase(const json& object, const std::array<std::string_view, N>& names, std::string* key) {
    if (!object.is_object())
        throw DecodeError("expected an object");
    // N is no valid index, so it stands for "none found yet".
    std::size_t found = N;
    for (std::size_t i = 0; i < N; ++i) {
        if (!object.contains(std::string(names[i])))
            continue;
        // With {"lower":{},"upper":{}} the second hit lands here, since either choice would be a
        // guess.
        if (found != N)
            throw DecodeError(wrongKeyCount);
        found = i;
    }
    if (found == N)
        throw DecodeError(wrongKeyCount);
    *key = names[found];
    return found;
}

const json& parameters(const json& object, const std::string& key) {
    // Indexing a const json with an absent key is undefined, so callers pass only a key that
    // `onlyCase` has found in the same object.
    const json& value = object[key];
    if (!value.is_object())
        throw DecodeError("the value of " + key + " is not an object");
    return value;
}

std::string text(const json& object, const char* key) {
    const json& value = JsonCoding::required(object, key);
    if (!value.is_string())
        throw DecodeError(std::string("expected a text for ") + key);
    return value.get<std::string>();
}

std::int64_t integer(const json& object, const char* key) {
    const json& value = JsonCoding::required(object, key);
    if (value.is_number_integer()) {
        // The library keeps non-negative parsed integers as unsigned; one above INT64_MAX, such as
        // 9223372036854775808, would turn negative in the conversion below.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            throw DecodeError(std::string("number out of range for ") + key);
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        // A whole number written with a fraction part still reads, as it would from other writers.
        const double number = value.get<double>();
        // 3.0 reads as 3, while 3.5 fails the truncation test. The upper bound is exclusive
        // because 2^63 is itself a double but one more than INT64_MAX; casting a value outside the
        // range would be undefined. NaN fails the equality and infinity the bounds.
        if (std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63)
            return static_cast<std::int64_t>(number);
        throw DecodeError(std::string("expected a whole number for ") + key);
    }
    throw DecodeError(std::string("expected a number for ") + key);
}

// Indexed by the enumerator's value, so the order must be that of `ExtensionCase`.
constexpr std::array<std::string_view, 2> letterCaseNames = {"lower", "upper"};

ExtensionCase letterCase(const json& object) {
    std::string key;
    const std::size_t index = onlyCase(JsonCoding::required(object, "_0"), letterCaseNames, &key);
    // Called for its check alone: {"upper":{}} passes, {"upper":1} throws. The returned object is
    // not needed, as a letter case has no parameters.
    parameters(object["_0"], key);
    return static_cast<ExtensionCase>(index);
}

} // namespace

// `ordered_json` keeps insertion order, so members are written in the order assigned here. A case
// without a branch, such as `CleanupWhitespace`, gets an empty parameter object, which the reader
// still requires.
ordered_json toJSON(const Transform& transform) {
    ordered_json parameters = ordered_json::object();
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Transform::CustomName>) {
                parameters["base"] = c.base;
                parameters["separator"] = c.separator;
                parameters["start"] = c.start;
                parameters["padding"] = c.padding;
            } else if constexpr (std::is_same_v<C, Transform::FindReplace>) {
                parameters["find"] = c.find;
                parameters["replacement"] = c.replacement;
            } else if constexpr (std::is_same_v<C, Transform::PrefixSuffix>) {
                parameters["prefix"] = c.prefix;
                parameters["suffix"] = c.suffix;
            } else if constexpr (std::is_same_v<C, Transform::Numbering>) {
                parameters["start"] = c.start;
                parameters["padding"] = c.padding;
                parameters["separator"] = c.separator;
            } else if constexpr (std::is_same_v<C, Transform::NumberingReplace>) {
                parameters["start"] = c.start;
                parameters["padding"] = c.padding;
            } else if constexpr (std::is_same_v<C, Transform::ExtensionCaseChange>) {
                // The letter case is nested as a member name with an empty object, so upper gives
                // {"_0":{"upper":{}}}, the form `letterCase` reads back.
                ordered_json letterCase = ordered_json::object();
                letterCase[std::string(toString(c.letterCase))] = ordered_json::object();
                parameters["_0"] = std::move(letterCase);
            } else if constexpr (std::is_same_v<C, Transform::DateToken>) {
                parameters["separator"] = c.separator;
            }
        },
        transform.value);
    ordered_json object = ordered_json::object();
    object[std::string(transform.caseName())] = std::move(parameters);
    return object;
}

Transform transformFromJSON(const json& object) {
    std::string key;
    const std::size_t index = onlyCase(object, Transform::caseNames, &key);
    const json& p = parameters(object, key);
    // The numbers are positions in `Transform::caseNames`; reordering the variant means
    // renumbering these cases, or a preset would be read as another rule.
    switch (index) {
    case 0:
        // Braced initializers are evaluated left to right, so when several members are bad, the
        // first one listed gives the error.
        return Transform::CustomName{text(p, "base"), text(p, "separator"), integer(p, "start"),
                                     integer(p, "padding")};
    case 1:
        return Transform::FindReplace{text(p, "find"), text(p, "replacement")};
    case 2:
        return Transform::PrefixSuffix{text(p, "prefix"), text(p, "suffix")};
    case 3:
        return Transform::Numbering{integer(p, "start"), integer(p, "padding"), text(p, "separator")};
    case 4:
        return Transform::NumberingReplace{integer(p, "start"), integer(p, "padding")};
    case 5:
        return Transform::ExtensionCaseChange{letterCase(p)};
    case 6:
        return Transform::DateToken{text(p, "separator")};
    // Only index 7, `cleanupWhitespace`, gets here, as `onlyCase` has already thrown for unknown
    // names. A ninth case would also land here until it has its own number.
    default:
        return Transform::CleanupWhitespace{};
    }
}

TransformReading readTransform(std::string_view bytes) {
    // `json::parse` throws on malformed text, so syntax errors and wrong forms both end up as the
    // `error` of the result.
    try {
        return {transformFromJSON(json::parse(bytes)), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, error.what()};
    }
}

} // namespace veltrip::BatchRename

namespace veltrip {

std::string_view toString(BatchRename::ExtensionCase letterCase) {
    return BatchRename::letterCaseNames[static_cast<std::size_t>(letterCase)];
}

template <>
std::optional<BatchRename::ExtensionCase> fromString<BatchRename::ExtensionCase>(std::string_view text) {
    // The match is exact and case-sensitive: "upper" is found, "Upper" gives none.
    for (std::size_t i = 0; i < BatchRename::letterCaseNames.size(); ++i) {
        if (BatchRename::letterCaseNames[i] == text)
            return static_cast<BatchRename::ExtensionCase>(i);
    }
    return std::nullopt;
}

} // namespace veltrip
