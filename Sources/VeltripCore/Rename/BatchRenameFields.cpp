/*
 * Converts between the form's flat fields and the transform they describe. transform reads the
 * fields of the current mode; applying goes the other way and writes a transform's parameters into
 * a copy. The two must stay in step, as a parameter that one handles and the other skips would be
 * lost when a transform is shown and read again.
 */
#include "VeltripCore/Rename/BatchRenameFields.h"

namespace veltrip::BatchRename {

// Raw values 0 to 6 pass, -1 and 7 give none. Indexing works because allKinds lists the kinds in
// the order of their raw values.
std::optional<Fields::Kind> Fields::kindFromRawValue(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue >= static_cast<std::int64_t>(allKinds.size()))
        return std::nullopt;
    return allKinds[static_cast<std::size_t>(rawValue)];
}

Transform Fields::transform() const {
    switch (kind) {
    case Kind::name:
        return Transform::CustomName{name, separator, numberStart, numberPadding};
    case Kind::findReplace:
        return Transform::FindReplace{find, replacement};
    case Kind::prefixSuffix:
        return Transform::PrefixSuffix{prefix, suffix};
    case Kind::numbering:
        // One mode of the form stands for two transforms; the replacing one has no separator.
        if (numberReplacesName)
            return Transform::NumberingReplace{numberStart, numberPadding};
        return Transform::Numbering{numberStart, numberPadding, separator};
    case Kind::extensionCase:
        return Transform::ExtensionCaseChange{extensionCase};
    case Kind::dateToken:
        return Transform::DateToken{dateSeparator};
    case Kind::cleanupWhitespace:
        return Transform::CleanupWhitespace{};
    }
    // Reached only by a kind outside the enumerators; clean-up needs no parameters.
    return Transform::CleanupWhitespace{};
}

Fields Fields::applying(const Transform& transform) const {
    Fields result = *this;
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Transform::CustomName>) {
                result.kind = Kind::name;
                result.name = c.base;
                // separator, numberStart and numberPadding also serve the numbering mode, so they
                // change there as well.
                result.separator = c.separator;
                result.numberStart = c.start;
                result.numberPadding = c.padding;
            } else if constexpr (std::is_same_v<C, Transform::FindReplace>) {
                result.kind = Kind::findReplace;
                result.find = c.find;
                result.replacement = c.replacement;
            } else if constexpr (std::is_same_v<C, Transform::PrefixSuffix>) {
                result.kind = Kind::prefixSuffix;
                result.prefix = c.prefix;
                result.suffix = c.suffix;
            } else if constexpr (std::is_same_v<C, Transform::Numbering>) {
                result.kind = Kind::numbering;
                result.numberStart = c.start;
                result.numberPadding = c.padding;
                result.separator = c.separator;
                // Set in both numbering branches, or a flag left from before would make transform
                // return the other kind.
                result.numberReplacesName = false;
            } else if constexpr (std::is_same_v<C, Transform::NumberingReplace>) {
                result.kind = Kind::numbering;
                result.numberStart = c.start;
                result.numberPadding = c.padding;
                result.numberReplacesName = true;
            } else if constexpr (std::is_same_v<C, Transform::ExtensionCaseChange>) {
                result.kind = Kind::extensionCase;
                result.extensionCase = c.letterCase;
            } else if constexpr (std::is_same_v<C, Transform::DateToken>) {
                result.kind = Kind::dateToken;
                result.dateSeparator = c.separator;
            } else {
                result.kind = Kind::cleanupWhitespace;
            }
        },
        transform.value);
    return result;
}

} // namespace veltrip::BatchRename
