#pragma once

#include <cstddef>
#include <string>

namespace veltrip::testing {

// A tiny file system of its own (a tmpfs of `bytes`) mounted on an empty folder, so a test can fill
// a disk for real. Mounting needs the right to mount (root in CI); without it `mounted()` is false
// and the test skips. Unmounted again when it goes.
class SmallVolume {
public:
    SmallVolume(std::string folder, std::size_t bytes);
    ~SmallVolume();
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return folder_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace veltrip::testing
