#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrip::Archives {

// One entry as the archive's central directory records it.
struct ZipEntryDetail {
    std::string name;       // exact bytes as stored; a folder's ends in "/"
    std::uint64_t size = 0; // unpacked
    std::uint32_t crc32 = 0;
    bool isLink = false;    // its attributes say symbolic link; its content is the link's text
    bool encrypted = false; // unzip cannot unpack it without a password
    // What a link holds, when its content can be read without unpacking the archive (not encrypted,
    // stored or deflated, and no longer than a path can be).
    std::optional<std::string> linkTarget = std::nullopt;
    std::uint16_t method = 0; // how its content is compressed: 0 stored, 8 deflated, 14 LZMA, …
    // Written on an MS-DOS (FAT) system with no "/" in its name: unzip reads its backslashes as
    // folder separators.
    bool backslashesSeparate = false;
    // It carries a UTF-8 name of its own (the Unicode Path field), which unzip shows and writes
    // instead of the stored one when the field's checksum matches.
    bool hasUnicodePath = false;

    bool operator==(const ZipEntryDetail&) const = default;
};

} // namespace veltrip::Archives
