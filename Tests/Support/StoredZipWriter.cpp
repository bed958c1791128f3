/*
 * Assembles zip archives in memory from a list of entries. The add calls turn content into its
 * stored bytes, raw or deflated, with a checksum and the size to be claimed for it, and append
 * that to one list in call order. Nothing is laid out until the archive is asked for; then one
 * pass over the list writes local records and, beside them, the central directory, which follows
 * the last record and is in turn followed by the end records. The Zip64 switch affects the
 * directory and the end records alone.
 */
#include "StoredZipWriter.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <zlib.h>

namespace veltrip::testing {

namespace {

// Zip numbers are little-endian, so the low byte goes first whatever the host's byte order. Bits
// above the sixteenth are dropped.
void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// Low half first: 0x04034b50 comes out as 50 4b 03 04, the "PK" that opens a local record.
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

void put64(std::string& out, std::uint64_t value) {
    put32(out, static_cast<std::uint32_t>(value & 0xffffffff));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

// In a 32-bit field this says that the real value stands in the matching 64-bit Zip64 field.
constexpr std::uint32_t inZip64 = 0xffffffff;

// File type and permissions in octal, as stat reports them; the type bits are what make an
// unpacker create a folder or a symbolic link.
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

std::uint32_t crcOf(const std::string& content) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
}

// Raw deflate, as zip stores it (no zlib header or trailer), of the pieces `next` hands out until it
// hands out an empty one.
template <typename Next> std::string deflated(Next next) {
    z_stream stream{};
    // Negative window bits are how zlib is asked for a raw stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out;
    std::string buffer(1 << 16, '\0');
    // The empty piece is not skipped: it carries Z_FINISH, which writes the end of the stream.
    // Empty content therefore still gives a valid stream. A piece must stay readable until the
    // next one is asked for.
    for (std::string_view piece = next();; piece = next()) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = static_cast<uInt>(piece.size());
        const int flush = piece.empty() ? Z_FINISH : Z_NO_FLUSH;
        // A full buffer means that deflate may hold more output, so it runs again until it leaves
        // room; by then it has also taken in the whole piece.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (piece.empty())
            break;
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

StoredZipWriter& StoredZipWriter::add(const std::string& name, const std::string& content, Kind kind) {
    // The listed size is the true one here, and stored and unpacked bytes are the same.
    entries_.push_back(
        {name, content, crcOf(content), kind, false, static_cast<std::uint32_t>(content.size())});
    return *this;
}

StoredZipWriter& StoredZipWriter::addUnderstated(const std::string& name, const std::string& content,
                                                 std::uint32_t listedSize) {
    // Hands the content out once and then an empty piece, which ends the stream.
    bool given = false;
    const std::string data = deflated([&] {
        const bool first = !given;
        given = true;
        return first ? std::string_view(content) : std::string_view();
    });
    // The checksum covers the whole content, not its first `listedSize` bytes, so only the size is
    // untrue.
    entries_.push_back({name, data, crcOf(content), Kind::file, true, listedSize});
    return *this;
}

StoredZipWriter& StoredZipWriter::addUnderstatedZeros(const std::string& name, std::uint64_t size,
                                                      std::uint32_t listedSize) {
    // One block of 1 MiB is handed out again and again. A size of 2.5 MiB gives pieces of 1, 1 and
    // 0.5 MiB, then an empty one that ends the stream and leaves the checksum as it was.
    const std::string zeros(1 << 20, '\0');
    std::uint64_t left = size;
    uLong crc = ::crc32(0, nullptr, 0);
    const std::string data = deflated([&] {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        left -= piece;
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(piece));
        return std::string_view(zeros.data(), piece);
    });
    // The checksum is complete only once deflating has drawn every piece, so it is read after that
    // call.
    entries_.push_back({name, data, static_cast<std::uint32_t>(crc), Kind::file, true, listedSize});
    return *this;
}

StoredZipWriter& StoredZipWriter::asZip64() {
    zip64_ = true;
    return *this;
}

std::string StoredZipWriter::bytes() const {
    constexpr std::uint32_t versionNeeded = 20;
    // The high byte, 3, names Unix as the maker, which tells readers to take the mode from the
    // upper half of the external attributes.
    constexpr std::uint32_t madeByUnix = (3u << 8) | 30u;
    // Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0: 0, 1 and 1 give
    // 0x20 + 1.
    constexpr std::uint32_t dosDate = 0x21; // 1980-01-01 00:00
    std::string out;
    std::string directory;
    for (const auto& entry : entries_) {
        const auto crc = entry.crc;
        const std::string& data = entry.data;
        const auto method = static_cast<std::uint32_t>(entry.deflated ? 8 : 0);
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto nameLength = static_cast<std::uint32_t>(entry.name.size());
        // Taken before the record's first byte is appended, since the directory must point at its
        // signature.
        const auto offset = static_cast<std::uint32_t>(out.size());

        put32(out, 0x04034b50);
        put16(out, versionNeeded);
        put16(out, 0); // flags
        put16(out, method);
        put16(out, 0); // time
        put16(out, dosDate);
        put32(out, crc);
        // The stored size is true even for an understated entry, so a reader can still tell where
        // its data ends.
        put32(out, size);
        put32(out, entry.listedSize);
        put16(out, nameLength);
        put16(out, 0); // extra
        out += entry.name;
        out += data;

        put32(directory, 0x02014b50);
        put16(directory, madeByUnix);
        put16(directory, versionNeeded);
        put16(directory, 0); // flags
        put16(directory, method);
        put16(directory, 0); // time
        put16(directory, dosDate);
        put32(directory, crc);
        put32(directory, zip64_ ? inZip64 : size);
        put32(directory, zip64_ ? inZip64 : entry.listedSize);
        put16(directory, nameLength);
        // 2 bytes of id, 2 of length and three 8-byte values make 28; the length field inside
        // counts just the 24.
        put16(directory, zip64_ ? 28 : 0); // extra
        put16(directory, 0);               // comment
        put16(directory, 0);               // disk
        put16(directory, 0);               // internal attributes
        put32(directory, unixMode(entry.kind) << 16);
        put32(directory, zip64_ ? inZip64 : offset);
        directory += entry.name;
        if (zip64_) {
            put16(directory, 0x0001);
            put16(directory, 24);
            // The order is fixed by the format: unpacked size, stored size, offset.
            put64(directory, entry.listedSize);
            put64(directory, size);
            put64(directory, offset);
        }
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    if (zip64_) {
        const auto endOffset = out.size();
        put32(out, 0x06064b50);
        // Counted from after this field: 2 + 2 + 4 + 4 + 4 × 8 = 44.
        put64(out, 44); // the rest of this record
        put16(out, madeByUnix);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, entries_.size());
        put64(out, entries_.size());
        put64(out, directory.size());
        put64(out, directoryOffset);
        // The locator, which a reader finds just before the ordinary end record and follows to the
        // Zip64 one.
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, endOffset);
        put32(out, 1);
    }
    // Written in both forms, because readers look for it from the end of the archive. With no
    // entries and no Zip64 it is the whole archive, 22 bytes.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64_ ? 0xffff : static_cast<std::uint32_t>(entries_.size()));
    put16(out, zip64_ ? 0xffff : static_cast<std::uint32_t>(entries_.size()));
    put32(out, zip64_ ? inZip64 : static_cast<std::uint32_t>(directory.size()));
    put32(out, zip64_ ? inZip64 : directoryOffset);
    put16(out, 0);
    return out;
}

// Binary mode keeps the bytes as built; the temporary stream is closed by the end of the
// statement.
void StoredZipWriter::write(const std::string& path) const {
    std::ofstream(path, std::ios::binary) << bytes();
}

} // namespace veltrip::testing
