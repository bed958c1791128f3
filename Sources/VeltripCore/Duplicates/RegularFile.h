#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace veltrip {

// A regular file open for reading. Opening never follows a link in the last component and never
// waits (a named pipe put in a file's place would otherwise block the reader for good), and
// anything but a regular file is refused.
class RegularFile {
public:
    static std::optional<RegularFile> open(const std::string& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int descriptor() const { return fd_; }
    // Whether both are one file-system object (hard links to one file included).
    bool isSameObject(const RegularFile& other) const {
        return device_ == other.device_ && inode_ == other.inode_;
    }
    std::int64_t byteSize() const { return byteSize_; }

    // Reads until `buffer` holds `count` bytes or the file ends; the number of bytes read, none on a
    // read error.
    std::optional<std::size_t> readUpTo(unsigned char* buffer, std::size_t count);

private:
    RegularFile(int fd, dev_t device, ino_t inode, std::int64_t byteSize)
        : fd_(fd), device_(device), inode_(inode), byteSize_(byteSize) {}

    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::int64_t byteSize_ = 0;
};

} // namespace veltrip
