/*
 * Makes and removes benchmark data with plain POSIX calls, where a failed step or a short write
 * ends the benchmark through `fail`.
 */
#include "BenchSupport/Files.h"

#include "BenchSupport/Fail.h"

#include "VeltripPlatform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veltrip::bench {

void makeFolder(const std::string& path) {
    // Creates one level only, so the parent must be there already.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        fail("cannot create " + path);
}

// An existing file is emptied first; a write that takes fewer bytes than asked counts as a failure
// and is not continued.
void writeFile(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool written = fd >= 0 && ::write(fd, content.data(), content.size()) == ssize_t(content.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        fail("cannot write " + path);
}

void writeRandomFile(const std::string& path, std::size_t size, std::mt19937_64& random) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        fail("cannot write " + path);
    // A buffer of at most 1 MiB plus one word: the extra word covers sizes that are no multiple of
    // 8. For 20 bytes it holds 3 words (24 bytes), of which 20 are written.
    std::vector<std::uint64_t> block(std::min<std::size_t>(size, 1 << 20) / 8 + 1);
    for (std::size_t written = 0; written < size;) {
        // Refilled for each chunk, so that no block of the file repeats an earlier one.
        for (auto& word : block)
            word = random();
        const std::size_t chunk = std::min(size - written, block.size() * 8);
        if (::write(fd, block.data(), chunk) != ssize_t(chunk))
            fail("cannot write " + path);
        written += chunk;
    }
    ::close(fd);
}

void removeIfThere(const std::string& path) {
    if (FileSystem::exists(path)) {
        if (auto error = FileSystem::remove(path))
            fail("cannot remove " + path + ": " + *error);
    }
}

} // namespace veltrip::bench
