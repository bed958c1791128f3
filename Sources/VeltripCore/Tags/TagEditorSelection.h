#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace veltrip::TagEditor {

// Which tags the selected files carry: on every file, or on some of them.
struct Selection {
    std::size_t fileCount = 0;
    std::vector<std::string> common;
    std::vector<std::string> partial;

    // "No files selected.", "No tags on the selection." or "Current tags: Work, Red (some)".
    std::string description() const;

    bool operator==(const Selection&) const = default;
};

} // namespace veltrip::TagEditor
