/*
 * Owns one descriptor together with the device, inode and size that a single fstat took at
 * opening, so the type check and later identity comparisons concern the very file being read. A
 * moved-from object holds -1, which the destructor skips. Reads advance the descriptor's own
 * offset, so successive calls continue where the last one stopped.
 */
#include "VeltripCore/Duplicates/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace veltrip {

std::optional<RegularFile> RegularFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // Asking the descriptor rather than the path leaves no gap in which the name could come to
    // mean another file.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return RegularFile(fd, info.st_dev, info.st_ino, std::int64_t(info.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), device_(other.device_), inode_(other.inode_),
      byteSize_(other.byteSize_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        device_ = other.device_;
        inode_ = other.inode_;
        byteSize_ = other.byteSize_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    // Nothing was written, so a failure to close loses nothing.
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::size_t> RegularFile::readUpTo(unsigned char* buffer, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        // A read may deliver fewer bytes than asked for, so the next one resumes behind those
        // already placed.
        const ssize_t got = ::read(fd_, buffer + filled, count - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    return filled;
}

} // namespace veltrip
