#pragma once

#include "VeltripCore/Archives/ZipEntry.h"

#include <string>
#include <vector>

namespace veltrip::Archives {

// What listing an archive gave.
struct ZipListResult {
    enum class Kind { entries, failed, empty };

    Kind kind = Kind::empty;
    std::vector<ZipEntry> entries; // never empty for `entries`
    std::string message;           // the status-line text for `failed`

    bool operator==(const ZipListResult&) const = default;
};

} // namespace veltrip::Archives
