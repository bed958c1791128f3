#include "StoredZipWriter.h"

#include <fstream>
#include <zlib.h>

namespace veltrip::testing {

namespace {

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

std::uint32_t unixMode(StoredZipWriter::Kind kind) {
    switch (kind) {
    case StoredZipWriter::Kind::file:
        return 0100644;
    case StoredZipWriter::Kind::folder:
        return 040755;
    case StoredZipWriter::Kind::link:
        return 0120777;
    }
    return 0100644;
}

} // namespace

StoredZipWriter& StoredZipWriter::add(const std::string& name, const std::string& content, Kind kind) {
    entries_.push_back({name, content, kind});
    return *this;
}

std::string StoredZipWriter::bytes() const {
    constexpr std::uint32_t versionNeeded = 20;
    constexpr std::uint32_t madeByUnix = (3u << 8) | 30u;
    constexpr std::uint32_t dosDate = 0x21; // 1980-01-01 00:00
    std::string out;
    std::string directory;
    for (const auto& entry : entries_) {
        const auto crc =
            static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                               static_cast<uInt>(entry.content.size())));
        const auto size = static_cast<std::uint32_t>(entry.content.size());
        const auto nameLength = static_cast<std::uint32_t>(entry.name.size());
        const auto offset = static_cast<std::uint32_t>(out.size());

        put32(out, 0x04034b50);
        put16(out, versionNeeded);
        put16(out, 0); // flags
        put16(out, 0); // stored
        put16(out, 0); // time
        put16(out, dosDate);
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, nameLength);
        put16(out, 0); // extra
        out += entry.name;
        out += entry.content;

        put32(directory, 0x02014b50);
        put16(directory, madeByUnix);
        put16(directory, versionNeeded);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, dosDate);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, nameLength);
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, unixMode(entry.kind) << 16);
        put32(directory, offset);
        directory += entry.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries_.size()));
    put16(out, static_cast<std::uint32_t>(entries_.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

void StoredZipWriter::write(const std::string& path) const {
    std::ofstream(path, std::ios::binary) << bytes();
}

} // namespace veltrip::testing
