/*
 * Works out the new name for one item from a transform. transformedName takes the last component
 * of the path, splits it into stem and extension, and lets the transform's alternative decide
 * which of these it touches. The disk is not consulted: whether the name is legal or free is left
 * to the planner.
 */
#include "VeltripCore/Rename/BatchRename.h"

#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace veltrip::BatchRename {

namespace {

std::string withExtension(std::string stem, const std::string& ext) {
    if (!ext.empty())
        stem.append(".").append(ext);
    return stem;
}

// start + index, held at the 64-bit limits instead of wrapping, and never below 0.
std::string numberText(std::int64_t start, std::int64_t index, std::int64_t padding) {
    std::int64_t number = 0;
    // Only a start above 0 can overflow upwards. A start of -3 gives 0, 0, 0, 0, 1 for the first
    // five items.
    if (__builtin_add_overflow(start, index, &number))
        number = start > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    number = std::max<std::int64_t>(number, 0);
    // Padding 3 turns 7 into "007"; a padding below 2, negative ones too, means no padding.
    const std::int64_t width = padding >= 2 ? std::min(padding, maxNumberPadding) : 1;
    return fmt::format("{:0{}d}", number, width);
}

std::string joinedWords(const std::string& text) {
    std::string joined;
    for (const auto& word : Text::whiteSpaceSeparated(text)) {
        if (!joined.empty())
            joined += ' ';
        joined += word;
    }
    return joined;
}

// The item's name, as ReferenceFormat::name gives it, without a copy of the whole path first.
std::string lastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (path == "/" || slash == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

} // namespace

// The two folder facts are no parameters: they keep their defaults until the caller sets them. The
// planner counts on the stripped path when it compares a destination with its source.
Source::Source(std::string_view path, bool exists, bool isDirectory, std::optional<std::string> dateToken)
    : path(ReferenceFormat::stripTrailingSlashes(path)), exists(exists), isDirectory(isDirectory),
      dateToken(std::move(dateToken)) {}

std::string transformedName(const Source& source, std::int64_t index, const Transform& transform) {
    const std::string name = lastComponent(source.path);
    const FileOp::NameParts parts = FileOp::splitName(name);
    return std::visit(
        [&](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Transform::CustomName>) {
                const std::string base = Text::trimmed(c.base);
                const std::string number = numberText(c.start, index, c.padding);
                // Base "Trip", separator "-", start 1, padding 2 and extension "jpg" make
                // "Trip-03.jpg" of the item at index 2; an empty base drops the separator as well
                // and gives "03.jpg".
                return withExtension(base.empty() ? number : base + c.separator + number, parts.ext);
            } else if constexpr (std::is_same_v<C, Transform::FindReplace>) {
                // The whole name is searched, so the extension can change too.
                return Text::replacingOccurrences(name, c.find, c.replacement);
            } else if constexpr (std::is_same_v<C, Transform::PrefixSuffix>) {
                return withExtension(c.prefix + parts.stem + c.suffix, parts.ext);
            } else if constexpr (std::is_same_v<C, Transform::Numbering>) {
                return numberText(c.start, index, c.padding) + c.separator + name;
            } else if constexpr (std::is_same_v<C, Transform::NumberingReplace>) {
                return withExtension(numberText(c.start, index, c.padding), parts.ext);
            } else if constexpr (std::is_same_v<C, Transform::ExtensionCaseChange>) {
                if (source.isDirectory || parts.ext.empty())
                    return name;
                return parts.stem + "." +
                       (c.letterCase == ExtensionCase::upper ? Text::uppercased(parts.ext)
                                                             : Text::lowercased(parts.ext));
            } else if constexpr (std::is_same_v<C, Transform::DateToken>) {
                // Without a date the name stays, so the planner sees no change.
                if (!source.dateToken || source.dateToken->empty())
                    return name;
                return *source.dateToken + c.separator + name;
            } else {
                // Any alternative not named above lands here, so a new one needs its own branch.
                return withExtension(Text::trimmed(joinedWords(parts.stem)), parts.ext);
            }
        },
        transform.value);
}

} // namespace veltrip::BatchRename
