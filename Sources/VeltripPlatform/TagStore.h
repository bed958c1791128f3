#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// A file's tags, kept the way other desktop tools read them: the extended attribute
// "user.xdg.tags", the names in UTF-8 joined by ",". A symbolic link is followed to its target,
// since user attributes cannot sit on links. There are no tag colours.
//
// The methods are virtual so that tests can put a store that fails in its place.
class TagStore {
public:
    struct Names {
        std::vector<std::string> names;   // in the stored order; empty when the file has no tags
        std::optional<std::string> error; // set when the tags cannot be read, with the system's text
    };
    // None on success, else why the tags could not be written.
    using Error = std::optional<std::string>;

    virtual ~TagStore() = default;

    // A missing attribute is no tags, not an error.
    virtual Names read(const std::string& path) const;
    // Replaces the whole list; an empty list removes the attribute. A name that is empty or holds
    // "," cannot be stored in this form and fails the write, leaving the file as it was.
    virtual Error write(const std::string& path, const std::vector<std::string>& names) const;
};

} // namespace veltrip
