#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrip::Archives {

// One entry of an archive as extraction plans with it: the name the listing shows, and where and as
// what unzip writes it.
struct ZipEntry {
    enum class Kind { file, folder, link };

    std::string name; // as the one-name-per-line listing gives it: a control character as "^J"
    // Where unzip writes it below the folder it unpacks into (`Archives::placedPath`): "/"-separated,
    // no "/" at either end; empty when unzip writes nothing for it.
    std::string placedPath;
    Kind kind = Kind::file;
    bool encrypted = false;
    std::optional<std::string> linkTarget = std::nullopt; // what a link holds, when known
    // What the archive's directory says it holds, when known: its unpacked size and CRC-32.
    std::optional<std::uint64_t> size = std::nullopt;
    std::uint32_t crc32 = 0;
    // The name of its compression method when this system's unzip cannot extract it ("LZMA").
    std::optional<std::string> unsupportedMethod = std::nullopt;

    bool operator==(const ZipEntry&) const = default;
};

} // namespace veltrip::Archives
