#include "VeltripPlatform/FileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::FileWrite {

namespace {

Result failure(int code) {
    return {false, std::strerror(code)};
}

} // namespace

Result atomically(const std::string& path, std::string_view bytes, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string temporary = folder + "/." + name + ".tmp-" + std::to_string(getpid()) + "-" +
                                  std::to_string(counter.fetch_add(1));

    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return failure(errno);
    const char* cursor = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, cursor, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            int code = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return failure(code);
        }
        cursor += written;
        left -= std::size_t(written);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return failure(code);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return failure(code);
    }
    return {true, {}};
}

Result makeFolders(const std::string& path, mode_t mode) {
    if (path.empty())
        return failure(ENOENT);
    std::string partial;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        partial = path.substr(0, slash);
        start = slash + 1;
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return failure(errno);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return failure(errno);
    if (!S_ISDIR(info.st_mode))
        return failure(ENOTDIR);
    return {true, {}};
}

} // namespace veltrip::FileWrite
