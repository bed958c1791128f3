/*
 * Reads a file block by block into a result that carries either its bytes or an errno, not both.
 */
#include "VeltripPlatform/FileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace veltrip::FileRead {

bool Result::missing() const {
    return errorNumber == ENOENT || errorNumber == ENOTDIR;
}

Result whole(const std::string& path, std::size_t limit) {
    Result result;
    // O_NONBLOCK: a FIFO put in a file's place must not stall the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.errorNumber = errno;
        return result;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            result.errorNumber = errno;
            break;
        }
        if (count == 0)
            break;
        result.bytes.append(buffer, static_cast<std::size_t>(count));
        // Checked after each block, so at most one block beyond the limit is held; a file of
        // exactly `limit` bytes passes.
        if (result.bytes.size() > limit) {
            result.errorNumber = EFBIG;
            break;
        }
    }
    ::close(fd);
    // A read that failed halfway must not pass for a shorter file.
    if (!result.ok())
        result.bytes.clear();
    return result;
}

} // namespace veltrip::FileRead
