/*
 * Compares what stands on disk under one top-level name with the sizes and CRC-32s of the listing.
 * isComplete picks the entries placed under that name, entryStands walks each one's path with
 * lstat, and fileContent or linkContent measures what stands at its end. The first entry that does
 * not match settles the answer.
 */
#include "VeltripCore/Archives/ExtractedItemCheck.h"

#include "VeltripCore/Archives/Archives.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace veltrip::ExtractedItemCheck {

namespace {

struct Content {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
};

// Continues a running CRC, so a file can be fed in pieces. zlib takes the length as a uInt; the
// callers pass at most 1 MiB, so the cast drops nothing.
std::uint32_t update(std::uint32_t crc, const char* data, std::size_t size) {
    return static_cast<std::uint32_t>(
        ::crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

std::optional<Content> fileContent(const std::string& path) {
    // O_NOFOLLOW makes the open fail if a link has taken the file's place since entryStands looked
    // at it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    Content content{0, static_cast<std::uint32_t>(::crc32(0, nullptr, 0))};
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        content.size += static_cast<std::uint64_t>(got);
        content.crc32 = update(content.crc32, buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

std::optional<Content> linkContent(const std::string& path) {
    std::array<char, 4096> target{};
    // readlink adds no terminator and cuts a text longer than the buffer, so only the returned
    // length says what was read.
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(length);
    return Content{size, update(static_cast<std::uint32_t>(::crc32(0, nullptr, 0)), target.data(), size)};
}

// Walks the entry's placed path from the temporary folder: every folder on the way must be a real
// folder, never a link to one.
bool entryStands(const std::string& tempDir, const Archives::ZipEntry& entry) {
    // Tested before the kind, so a folder without a listed size fails too, although its size is
    // never compared.
    if (!entry.size)
        return false;
    std::string_view rest = entry.placedPath;
    std::string path = tempDir;
    struct stat info {};
    // For "a/b.txt" the first round checks "a" with "b.txt" still to come, so "a" must be a
    // folder; the second leaves nothing, so the kind is judged after the loop.
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        path += '/';
        path += component;
        if (::lstat(path.c_str(), &info) != 0)
            return false;
        if (!rest.empty() && !S_ISDIR(info.st_mode))
            return false;
    }
    if (entry.kind == Archives::ZipEntry::Kind::folder)
        return S_ISDIR(info.st_mode);
    std::optional<Content> content;
    if (S_ISREG(info.st_mode))
        content = fileContent(path);
    else if (S_ISLNK(info.st_mode))
        content = linkContent(path);
    return content && content->size == *entry.size && content->crc32 == entry.crc32;
}

} // namespace

bool isComplete(const std::string& tempDir, const std::string& topLevelName,
                const std::vector<Archives::ZipEntry>& entries) {
    // Without this, a name that no entry is placed under would pass as complete.
    bool listed = false;
    for (const auto& entry : entries) {
        if (Archives::topLevelComponent(entry.placedPath) != topLevelName)
            continue;
        listed = true;
        if (!entryStands(tempDir, entry))
            return false;
    }
    return listed;
}

} // namespace veltrip::ExtractedItemCheck
