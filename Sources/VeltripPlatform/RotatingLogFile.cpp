#include "VeltripPlatform/RotatingLogFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::RotatingLogFile {

namespace {

// A file other writers keep renaming under us is not worth more tries than this; the last one writes
// to what it opened.
constexpr int attempts = 8;

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

int append(const std::string& path, std::string_view bytes, std::uint64_t sizeLimit) {
    if (bytes.empty())
        return 0;
    const std::string older = path + ".1";
    for (int attempt = 1;; ++attempt) {
        // Append mode with create: a concurrent first write can never replace lines another writer
        // already appended.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        // The lock belongs to the open file, so it serialises threads as well as processes; the
        // size checked under it is the size the bytes land after.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat opened {};
        struct stat named {};
        const bool statted = ::fstat(fd, &opened) == 0;
        const bool last = attempt == attempts || !statted;
        // Another writer rotated the file while this one waited for the lock: its bytes belong in the
        // new file.
        const bool replaced = ::stat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino ||
                              named.st_dev != opened.st_dev;
        if (!last && replaced) {
            ::close(fd);
            continue;
        }
        const auto size = static_cast<std::uint64_t>(opened.st_size);
        if (!last && size > 0 && size + bytes.size() > sizeLimit &&
            ::rename(path.c_str(), older.c_str()) == 0) {
            // Writers waiting for this lock find the name taken by the next file, as this one will.
            ::close(fd);
            continue;
        }
        writeAll(fd, bytes);
        ::close(fd);
        return 0;
    }
}

} // namespace veltrip::RotatingLogFile
