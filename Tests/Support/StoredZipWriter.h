#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrip::testing {

// Writes a zip archive byte by byte, without compression, so a test can put into it what no
// well-behaved zip program would write: names with "..", a leading "/", control characters or
// bytes that are not UTF-8, entries behind a stored symbolic link, and entries that unpack to more
// than the archive lists.
class StoredZipWriter {
public:
    enum class Kind { file, folder, link };

    // `name` is written as given; a folder's name should end in "/"; a link's content is its target.
    StoredZipWriter& add(const std::string& name, const std::string& content = {}, Kind kind = Kind::file);
    // A file whose content is deflated, so that a little archive can hold a lot, and whose listed
    // size is `listedSize` whatever the content holds.
    StoredZipWriter& addUnderstated(const std::string& name, const std::string& content,
                                    std::uint32_t listedSize);
    // The same for `size` zero bytes, deflated a piece at a time, so that the test never holds them.
    StoredZipWriter& addUnderstatedZeros(const std::string& name, std::uint64_t size,
                                         std::uint32_t listedSize);
    // Written in the Zip64 form: every size and offset in the directory in its 64-bit field, and the
    // directory found through the Zip64 end records, as archives over 4 GB are.
    StoredZipWriter& asZip64();
    // The whole archive.
    std::string bytes() const;
    void write(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        // As the archive stores it: the content itself, or deflated.
        std::string data;
        std::uint32_t crc = 0;
        Kind kind;
        bool deflated = false;
        std::uint32_t listedSize = 0;
    };
    std::vector<Entry> entries_;
    bool zip64_ = false;
};

} // namespace veltrip::testing
