/*
 * Replaces a file's content in one step and creates chains of folders, turning errno values into
 * the text of a Result. The single-text form of atomically wraps its bytes as one piece and calls
 * the other, which opens a temporary, fills it through writeAll, then flushes, closes and renames
 * it in that order. If a step after the open fails, the temporary is unlinked and that step's
 * error returned. The counter is the one state calls share.
 */
#include "VeltripPlatform/FileWrite.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace veltrip::FileWrite {

namespace {

Result failure(int code) {
    return {false, std::strerror(code)};
}

// Every byte of the pieces in order, a batch of pieces per system call; 0 or the errno.
int writeAll(int fd, std::span<const std::string_view> pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    // Empty pieces are left out: writev over nothing but empty buffers returns 0, and the loop
    // below would never advance.
    for (const auto piece : pieces) {
        if (!piece.empty())
            vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    std::size_t next = 0;
    while (next < vectors.size()) {
        const int batch = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
        ssize_t written = ::writev(fd, vectors.data() + next, batch);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A short write leaves the rest of the batch for the next call.
        while (written > 0) {
            // With pieces of 5 and 4 bytes and 7 written, the first is used up and the second
            // keeps its last 2 for the next call.
            iovec& vector = vectors[next];
            const std::size_t taken = std::min(std::size_t(written), vector.iov_len);
            vector.iov_base = static_cast<char*>(vector.iov_base) + taken;
            vector.iov_len -= taken;
            written -= ssize_t(taken);
            if (vector.iov_len == 0)
                ++next;
        }
    }
    return 0;
}

} // namespace

Result atomically(const std::string& path, std::string_view bytes, mode_t mode) {
    return atomically(path, std::span<const std::string_view>(&bytes, 1), mode);
}

Result atomically(const std::string& path, std::span<const std::string_view> pieces, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Process id and counter keep concurrent writers of one path apart. For "/x" the folder is
    // empty, which still gives "/.x.tmp-".
    const std::string temporary = folder + "/." + name + ".tmp-" + std::to_string(getpid()) + "-" +
                                  std::to_string(counter.fetch_add(1));

    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return failure(errno);
    if (const int code = writeAll(fd, pieces)) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(code);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        // Saved first, since unlink may overwrite errno.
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
    // "/a/b" yields "", "/a" and "/a/b"; the empty part before a leading slash is skipped.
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
    // mkdir also reports EEXIST for a plain file, so the final path is checked; stat accepts a
    // link to a folder.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return failure(errno);
    if (!S_ISDIR(info.st_mode))
        return failure(ENOTDIR);
    return {true, {}};
}

} // namespace veltrip::FileWrite
