#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrip::testing {

// Writes a zip archive byte by byte, without compression, so a test can put into it what no
// well-behaved zip program would write: names with "..", a leading "/", control characters or
// bytes that are not UTF-8, and entries behind a stored symbolic link.
class StoredZipWriter {
public:
    enum class Kind { file, folder, link };

    // `name` is written as given; a folder's name should end in "/"; a link's content is its target.
    StoredZipWriter& add(const std::string& name, const std::string& content = {}, Kind kind = Kind::file);
    // The whole archive.
    std::string bytes() const;
    void write(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::string content;
        Kind kind;
    };
    std::vector<Entry> entries_;
};

} // namespace veltrip::testing
