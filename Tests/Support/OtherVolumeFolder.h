#pragma once

#include <string>

namespace veltrip::testing {

// A fresh folder on another file system than the temporary home (/dev/shm, a tmpfs), for moves
// that must cross volumes. Removed again when it goes. `path()` is empty when there is none.
class OtherVolumeFolder {
public:
    OtherVolumeFolder();
    ~OtherVolumeFolder();
    OtherVolumeFolder(const OtherVolumeFolder&) = delete;
    OtherVolumeFolder& operator=(const OtherVolumeFolder&) = delete;

    const std::string& path() const { return path_; }
    // Whether `other` lies on a different file system than this folder.
    bool isOnAnotherVolumeThan(const std::string& other) const;

private:
    std::string path_;
};

} // namespace veltrip::testing
