#pragma once

#include <cstddef>
#include <string>

namespace veltrip::FileRead {

struct Result {
    std::string bytes;
    int errorNumber = 0; // errno of the failed open or read; 0 on success

    bool ok() const { return errorNumber == 0; }
    // Nothing stands at the path (or a part of it is not a folder).
    bool missing() const;
};

// The file's bytes, links followed. A file longer than `limit` fails with EFBIG rather than filling
// memory: what is read this way is a small settings file another program may have replaced.
Result whole(const std::string& path, std::size_t limit = 1 << 20);

} // namespace veltrip::FileRead
