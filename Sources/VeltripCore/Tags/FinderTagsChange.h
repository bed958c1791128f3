#pragma once

#include <string>
#include <vector>

namespace veltrip::FinderTags {

// The effect of an operation on one file.
struct Change {
    std::string path;
    std::vector<std::string> before; // normalised
    std::vector<std::string> after;

    // Compared name by name, in order and with letter case, so reordering or recasing is a change.
    bool changed() const;

    bool operator==(const Change&) const = default;
};

} // namespace veltrip::FinderTags
