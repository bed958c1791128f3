#include "VeltripCore/References/PathText.h"

#include "VeltripCore/Foundation/Text.h"

#include <fmt/format.h>

namespace veltrip::PathText {

Split split(const std::vector<std::string>& paths) {
    Split result;
    result.text.reserve(paths.size());
    for (const auto& path : paths) {
        if (Text::isValidUTF8(path))
            result.text.push_back(path);
        else
            ++result.leftOut;
    }
    return result;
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
