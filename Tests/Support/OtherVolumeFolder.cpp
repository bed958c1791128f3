/*
 * Makes a uniquely named folder in shared memory and removes it with its contents on destruction.
 */
#include "OtherVolumeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace veltrip::testing {

OtherVolumeFolder::OtherVolumeFolder() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/dev/shm/vt-XXXXXX";
    if (::mkdtemp(pattern) != nullptr)
        path_ = pattern;
}

OtherVolumeFolder::~OtherVolumeFolder() {
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

bool OtherVolumeFolder::isOnAnotherVolumeThan(const std::string& other) const {
    struct stat mine {};
    struct stat theirs {};
    // A missing folder or a failed stat answers false.
    return !path_.empty() && ::stat(path_.c_str(), &mine) == 0 && ::stat(other.c_str(), &theirs) == 0 &&
           mine.st_dev != theirs.st_dev;
}

} // namespace veltrip::testing
