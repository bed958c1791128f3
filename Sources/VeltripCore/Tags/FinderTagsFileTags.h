#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrip::FinderTags {

// One file's tag names as read from it, or one write: the path and the whole new list.
struct FileTags {
    std::string path;                  // trailing "/" removed ("/" stays "/")
    std::vector<std::string> tagNames; // in the file's own order, not normalised

    FileTags(std::string_view path, std::vector<std::string> tagNames);

    bool operator==(const FileTags&) const = default;
};

} // namespace veltrip::FinderTags
