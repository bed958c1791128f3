/*
 * Takes a path's identity from a single lstat, so a symbolic link is identified by itself, not its
 * target, and two writes within one second can still differ.
 */
#include "VeltripPlatform/FileIdentity.h"

#include <sys/stat.h>

namespace veltrip {

std::optional<FileIdentity> FileIdentity::of(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

} // namespace veltrip
