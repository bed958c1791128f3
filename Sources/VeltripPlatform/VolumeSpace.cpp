#include "VeltripPlatform/VolumeSpace.h"

#include <sys/statvfs.h>

namespace veltrip {

std::optional<VolumeSpace> VolumeSpace::of(const std::string& path) {
    struct statvfs info {};
    // Some virtual and network file systems report no size at all: that says nothing about room.
    if (::statvfs(path.c_str(), &info) != 0 || info.f_blocks == 0)
        return std::nullopt;
    const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    return VolumeSpace{static_cast<std::uint64_t>(info.f_bavail) * unit, unit};
}

} // namespace veltrip
