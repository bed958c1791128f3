#include "SmallVolume.h"

#include <sys/mount.h>
#include <sys/stat.h>

namespace veltrip::testing {

SmallVolume::SmallVolume(std::string folder, std::size_t bytes) : folder_(std::move(folder)) {
    ::mkdir(folder_.c_str(), 0755);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("veltrip-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallVolume::~SmallVolume() {
    // Detached, so that nothing still open in it keeps the test's home from being removed.
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

} // namespace veltrip::testing
