#pragma once

#include <cstdint>
#include <string>

namespace veltrip::Archives {

// One entry as the verbose listing gives it: the size and CRC-32 its unpacked content must have.
struct ZipEntryDetail {
    std::string name; // the same bytes the one-name-per-line listing gives
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;

    bool operator==(const ZipEntryDetail&) const = default;
};

} // namespace veltrip::Archives
