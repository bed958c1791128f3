#pragma once

#include <string>

namespace veltrip {

// An exclusive flock on "<path>.lock" for as long as it lives, between threads and processes alike
// (each lock opens the file anew). When the lock file cannot be made, nothing is held and the caller
// goes on unguarded rather than not at all.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace veltrip
