#pragma once

#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <tuple>

namespace veltrip::FileWrite {

// A write's outcome; a caller that goes on regardless says so with `std::ignore =`.
struct [[nodiscard]] Result {
    bool ok = false;
    std::string error; // strerror text when not ok
};

// Writes the bytes to a hidden temporary file beside `path`, flushes it to disk and renames it over
// `path`, so a reader (or a crash) never sees half a file under the final name.
Result atomically(const std::string& path, std::string_view bytes, mode_t mode = 0644);
// The same for a file made of `pieces` one after the other, without joining them in memory first.
Result atomically(const std::string& path, std::span<const std::string_view> pieces, mode_t mode = 0644);

// mkdir -p; folders it creates get `mode`. Succeeds when the folder already exists.
Result makeFolders(const std::string& path, mode_t mode = 0755);

} // namespace veltrip::FileWrite
