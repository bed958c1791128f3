/*
 * Reads a zip archive's directory from the end of the file backwards. findDirectory locates the
 * end record, or its Zip64 counterpart, and read works out how far data in front has moved
 * everything, loads the directory in one piece and steps through its records. For links it also
 * goes to the entry's local record, where linkTarget fetches the text and inflated unpacks it if
 * needed. hasEncryptedDirectory uses the same search but looks only at signatures and a flag. All
 * file access goes through File, whose size must be asked first, as that is where a failed open
 * shows.
 */
#include "VeltripCore/Archives/ZipDirectory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace veltrip::ZipDirectory {

namespace {

using Archives::ZipEntryDetail;

// Signatures are compared as u32 reads them, low byte first: 0x06054b50 lies in the file as the
// bytes 50 4b 05 06.
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t entrySignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::size_t endSize = 22;
constexpr std::size_t zip64LocatorSize = 20;
constexpr std::size_t zip64EndSize = 56;
constexpr std::size_t entrySize = 46;
constexpr std::size_t localSize = 30;
constexpr std::size_t longestComment = 0xffff;
constexpr std::uint16_t zip64Extra = 0x0001;
constexpr std::uint16_t unicodePathExtra = 0x7075;
constexpr std::uint32_t archiveExtraDataSignature = 0x08064b50;
// Local headers whose values are masked: the directory is encrypted.
constexpr std::uint16_t maskedHeaders = 0x2000;
constexpr std::uint8_t msDosHost = 0;
constexpr std::uint16_t stored = 0;
constexpr std::uint16_t deflated = 8;
// Longer than any path a link could name: such a link is not read.
constexpr std::uint64_t longestLinkTarget = 4096;
// A directory larger than this is not read into memory.
constexpr std::uint64_t largestDirectory = std::uint64_t(1) << 30;

// Owns the descriptor; a copy would close it a second time, hence the deleted copy operations.
class File {
public:
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; size() then
    // turns it away as not a regular file.
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~File() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The size of a regular file; none for anything else.
    std::optional<std::uint64_t> size() const {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
        return std::uint64_t(info.st_size);
    }
    // Exactly `length` bytes at `offset`; none when the file holds fewer.
    std::optional<std::string> at(std::uint64_t offset, std::uint64_t length) const {
        // The full length is allocated before a byte is read, so callers limit it first.
        std::string bytes(length, '\0');
        std::size_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(fd_, bytes.data() + done, length - done, off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file ended early. Giving up here keeps the unread rest, still zero
            // bytes, from passing as data.
            if (got <= 0)
                return std::nullopt;
            done += std::size_t(got);
        }
        return bytes;
    }

private:
    int fd_ = -1;
};

// Little-endian fields at a position of a byte run; the caller has checked the length.
std::uint16_t u16(std::string_view bytes, std::size_t at) {
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise extend its
    // sign over the other one. The bytes 34 12 give 0x1234.
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}
std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return std::uint32_t(u16(bytes, at)) | std::uint32_t(u16(bytes, at + 2)) << 16;
}
std::uint64_t u64(std::string_view bytes, std::size_t at) {
    return std::uint64_t(u32(bytes, at)) | std::uint64_t(u32(bytes, at + 4)) << 32;
}

struct Directory {
    std::uint64_t offset = 0; // where the archive says it starts
    std::uint64_t size = 0;
    std::uint64_t count = 0;
    std::uint64_t endsAt = 0; // where the record after it actually starts
};

// The end record: the last signature whose comment reaches no further than the file.
std::optional<Directory> findDirectory(const File& file, std::uint64_t fileSize) {
    if (fileSize < endSize)
        return std::nullopt;
    // The end record, the longest comment and a Zip64 locator in front come to 22 + 65535 + 20 =
    // 65577 bytes; a shorter file is read whole.
    const std::uint64_t tailSize =
        std::min<std::uint64_t>(fileSize, endSize + longestComment + zip64LocatorSize);
    const auto tail = file.at(fileSize - tailSize, tailSize);
    if (!tail)
        return std::nullopt;
    // The decrement happens in the condition, so the body sees size - 22 first and 0 last, without
    // the unsigned index wrapping inside it. A tail of exactly 22 bytes is tried once, at 0.
    for (std::size_t at = tail->size() - endSize + 1; at-- > 0;) {
        if (u32(*tail, at) != endSignature || at + endSize + u16(*tail, at + 20) > tail->size())
            continue;
        const std::uint64_t endAt = fileSize - tailSize + at;
        Directory directory{u32(*tail, at + 16), u32(*tail, at + 12), u16(*tail, at + 10), endAt};
        const bool zip64 =
            directory.offset == 0xffffffff || directory.size == 0xffffffff || directory.count == 0xffff;
        if (at >= zip64LocatorSize && u32(*tail, at - zip64LocatorSize) == zip64LocatorSignature) {
            // Right in front of its locator as a rule; where the locator says when data in front of
            // the archive has not moved it.
            for (const std::uint64_t recordAt :
                 {endAt - zip64LocatorSize - zip64EndSize, u64(*tail, at - zip64LocatorSize + 8)}) {
                // The comparison also drops a wrapped position: with endAt below 76, the
                // subtraction of 20 and 56 yields a huge number, which is not below endAt.
                const auto record = recordAt < endAt ? file.at(recordAt, zip64EndSize) : std::nullopt;
                // The directory ends where the Zip64 record begins, so recordAt takes the place of
                // endAt as its end.
                if (record && u32(*record, 0) == zip64EndSignature)
                    return Directory{u64(*record, 48), u64(*record, 40), u64(*record, 32), recordAt};
            }
        }
        // A field at its maximum only says that the real value is in the Zip64 record. With no
        // such record found, the numbers cannot be used.
        if (zip64)
            return std::nullopt;
        return directory;
    }
    return std::nullopt;
}

std::optional<std::string> inflated(std::string_view compressed, std::uint64_t size) {
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate data, which is how zip stores it, without a zlib
    // header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // Both tests are needed: a stream that ends early would leave zero bytes at the end of the
    // result, and one that holds more than `size` never reaches its end in this buffer.
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole ? std::optional(std::move(out)) : std::nullopt;
}

// What a link entry holds, read from its local record `shift` bytes past where the archive says.
std::optional<std::string> linkTarget(const File& file, std::uint64_t localAt, std::uint16_t method,
                                      std::uint64_t compressedSize, std::uint64_t size) {
    // Checked before anything is read or allocated; the compressed form may take up to 2 * 4096 +
    // 64 = 8256 bytes.
    if (size > longestLinkTarget || compressedSize > 2 * longestLinkTarget + 64 ||
        (method != stored && method != deflated))
        return std::nullopt;
    const auto local = file.at(localAt, localSize);
    if (!local || u32(*local, 0) != localSignature)
        return std::nullopt;
    // The name and extra lengths come from the local record, since they can differ from the
    // directory's. With a name of 5 bytes and 28 extra bytes, the data starts 30 + 5 + 28 = 63
    // bytes past localAt.
    const auto data = file.at(localAt + localSize + u16(*local, 26) + u16(*local, 28), compressedSize);
    if (!data)
        return std::nullopt;
    if (method == stored)
        return data->size() == size ? data : std::nullopt;
    return inflated(*data, size);
}

} // namespace

std::optional<std::vector<ZipEntryDetail>> read(const std::string& archivePath) {
    const File file(archivePath);
    const auto fileSize = file.size();
    if (!fileSize)
        return std::nullopt;
    const auto found = findDirectory(file, *fileSize);
    if (!found || found->size > largestDirectory || found->offset + found->size > found->endsAt)
        return std::nullopt;
    // Bytes in front of the archive (a self-extractor's program) move everything by as much.
    const std::uint64_t shift = found->endsAt - found->size - found->offset;
    const auto directory = file.at(found->offset + shift, found->size);
    if (!directory)
        return std::nullopt;

    std::vector<ZipEntryDetail> entries;
    std::size_t at = 0;
    for (std::uint64_t index = 0; index < found->count; ++index) {
        // A record that is cut off or lacks its signature fails the whole read, so callers never
        // get a partial list.
        if (at + entrySize > directory->size() || u32(*directory, at) != entrySignature)
            return std::nullopt;
        const std::string_view record(*directory);
        const std::uint8_t host = std::uint8_t(record[at + 5]);
        const std::uint16_t flags = u16(record, at + 8);
        const std::uint16_t method = u16(record, at + 10);
        ZipEntryDetail entry;
        entry.crc32 = u32(record, at + 16);
        std::uint64_t compressedSize = u32(record, at + 20);
        entry.size = u32(record, at + 24);
        const std::size_t nameLength = u16(record, at + 28);
        const std::size_t extraLength = u16(record, at + 30);
        const std::size_t commentLength = u16(record, at + 32);
        const std::uint32_t attributes = u32(record, at + 38);
        std::uint64_t localAt = u32(record, at + 42);
        const std::size_t next = at + entrySize + nameLength + extraLength + commentLength;
        if (next > record.size())
            return std::nullopt;
        entry.name = std::string(record.substr(at + entrySize, nameLength));

        // Sizes and offset too large for their fields stand in the Zip64 field, in this order.
        std::string_view extra = record.substr(at + entrySize + nameLength, extraLength);
        while (extra.size() >= 4) {
            const std::uint16_t id = u16(extra, 0);
            // The length is cut to what is left, so the remove_prefix below stays inside the field
            // even when the stated length is too long.
            const std::size_t length = std::min<std::size_t>(u16(extra, 2), extra.size() - 4);
            if (id == unicodePathExtra)
                entry.hasUnicodePath = true;
            if (id == zip64Extra) {
                std::string_view values = extra.substr(4, length);
                auto take = [&](std::uint64_t& field) {
                    // Only a field at its maximum has a value here, and each one taken moves the
                    // next to the front. If just localAt is 0xffffffff, the first 8 bytes are its
                    // own. With fewer than 8 left, the field keeps what it had.
                    if (field != 0xffffffff || values.size() < 8)
                        return;
                    field = u64(values, 0);
                    values.remove_prefix(8);
                };
                take(entry.size);
                take(compressedSize);
                take(localAt);
            }
            extra.remove_prefix(4 + length);
        }

        entry.encrypted = (flags & 1) != 0;
        entry.method = method;
        entry.backslashesSeparate = host == msDosHost && entry.name.find('/') == std::string::npos &&
                                    entry.name.find('\\') != std::string::npos;
        // The upper 16 bits hold the Unix mode: 0xa1ff0000 gives 0xa1ff, whose type bits 0xa000
        // mean a symbolic link.
        entry.isLink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
        // A target that cannot be read leaves linkTarget empty and does not fail the read. The
        // recorded offset needs the shift as the directory's did.
        if (entry.isLink && !entry.encrypted)
            entry.linkTarget = linkTarget(file, localAt + shift, method, compressedSize, entry.size);
        entries.push_back(std::move(entry));
        at = next;
    }
    return entries;
}

// Either of two signs is enough: masked values in the first local header, or an archive extra data
// record where the directory should start. False also covers a file that could not be read or has
// no end record.
bool hasEncryptedDirectory(const std::string& archivePath) {
    const File file(archivePath);
    const auto fileSize = file.size();
    if (!fileSize)
        return false;
    const auto first = file.at(0, localSize);
    // Looks at byte 0 only; with data in front of the archive, the answer rests on the second
    // sign.
    if (first && u32(*first, 0) == localSignature && (u16(*first, 6) & maskedHeaders) != 0)
        return true;
    const auto found = findDirectory(file, *fileSize);
    if (!found || found->offset + found->size > found->endsAt)
        return false;
    const std::uint64_t shift = found->endsAt - found->size - found->offset;
    // Four bytes are all that is needed, so the size limit that read applies has no part here.
    const auto record = file.at(found->offset + shift, 4);
    return record && u32(*record, 0) == archiveExtraDataSignature;
}

} // namespace veltrip::ZipDirectory
