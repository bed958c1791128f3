/*
 * Divides paths into texts that can be passed on and two counts of paths held back, then turns
 * those counts into sentences for the user. split makes the result, and the clipboardNote that
 * takes it builds on the one that takes a plain count.
 */
#include "VeltripCore/References/PathText.h"

#include "VeltripCore/Foundation/Text.h"

#include <fmt/format.h>

namespace veltrip::PathText {

namespace {

// U+FFFD in UTF-8: what a program puts in place of a byte it cannot show as text.
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

} // namespace

Split split(const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& exists) {
    Split result;
    result.text.reserve(paths.size());
    for (const auto& path : paths) {
        // The disk is asked only about valid paths that hold U+FFFD, and not at all when `exists`
        // is null.
        if (!Text::isValidUTF8(path))
            ++result.leftOut;
        else if (exists && path.find(replacementCharacter) != std::string::npos && !exists(path))
            ++result.missing;
        else
            result.text.push_back(path);
    }
    return result;
}

// Two zero counts give an empty note; two above zero give both sentences with a blank between.
std::string clipboardNote(const Split& split) {
    std::string note;
    if (split.leftOut > 0)
        note = clipboardNote(split.leftOut);
    if (split.missing > 0) {
        if (!note.empty())
            note += " ";
        note +=
            fmt::format("Left out {} path(s) that name nothing on disk; a name that isn't valid UTF-8 may "
                        "have reached Veltrip changed.",
                        split.missing);
    }
    return note;
}

std::string clipboardNote(std::size_t leftOut) {
    return fmt::format("Left out {} path(s) whose names aren't valid UTF-8, which the clipboard can't hold.",
                       leftOut);
}

std::string renameNote(std::size_t leftOut) {
    return fmt::format("Left out {} item(s) whose names aren't valid UTF-8, which can't be renamed as text.",
                       leftOut);
}

} // namespace veltrip::PathText
