/*
 * Copies, moves, removes, measures and compares file system items, reporting failure as text and
 * success as no error. A copy is built under a temporary name in the destination's folder,
 * descending through folder descriptors, and is renamed into place once complete; on failure the
 * temporary is removed. A move is a rename where the kernel allows it, otherwise a copy followed
 * by removal of the original. While a copy runs, a mutex-guarded map from destination to temporary
 * name lets another thread ask for the size reached so far.
 */
#include "VeltripPlatform/FileSystem.h"

#include "VeltripPlatform/TemporaryNames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

namespace veltrip::FileSystem {

namespace {

std::string errorText(int code) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may lie outside the buffer, so the string is made
    // from the return value.
    return strerror_r(code, buffer, sizeof buffer);
}

// Reads errno, so nothing that may change it can come between the failed call and this one. In
// `return lastError()` the text is built before local descriptors are closed.
Error lastError() {
    return errorText(errno);
}

// A trailing slash would make lstat follow a link to a folder and would leave nameOf with an empty
// name. "/a//" becomes "/a", while "/" keeps its one slash.
std::string stripped(const std::string& path) {
    std::string out = path;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Expects a stripped path: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string parentOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Owns one descriptor and closes it at the end of the scope, which is what lets the functions
// below return early from any step. Copying is barred because two owners would close the same
// number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Reads a folder's entry names through its own descriptor, so the caller's stays usable.
std::optional<std::vector<std::string>> entryNames(int folder) {
    // Opening "." anew gives a separate read position, which a dup would share with the caller's
    // descriptor. Once fdopendir succeeds, closedir closes this one too.
    int copyFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copyFd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(copyFd);
    if (!dir) {
        ::close(copyFd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; errno tells the two apart, so it must
    // start at zero.
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        // closedir may have changed errno, and callers turn it into their message through
        // lastError.
        errno = readError;
        return std::nullopt;
    }
    return names;
}

// Destinations being filled by `copy`, and the temporary names they are filled under.
std::mutex inFlightLock;
// Keyed by the destination as `copy` spells it after stripping slashes; another spelling of the
// same path finds no entry.
std::map<std::string, std::string> inFlight;

// Ties the registration to a scope, so `copy` withdraws it whichever way it returns.
class InFlightCopy {
public:
    InFlightCopy(std::string destination, std::string temporary) : destination_(std::move(destination)) {
        std::lock_guard guard(inFlightLock);
        inFlight[destination_] = std::move(temporary);
    }
    ~InFlightCopy() {
        std::lock_guard guard(inFlightLock);
        inFlight.erase(destination_);
    }
    InFlightCopy(const InFlightCopy&) = delete;
    InFlightCopy& operator=(const InFlightCopy&) = delete;

private:
    std::string destination_;
};

std::string temporaryName() {
    return TemporaryNames::make(copyPrefix);
}

// ---- removal

// `forcing` makes folders writable on the way down: our own half-built copies may already carry a
// read-only mode.
Error removeAt(int folder, const std::string& name, bool forcing) {
    // Trying a plain unlink first saves a stat for each file. Linux answers EISDIR for a folder
    // and POSIX allows EPERM, so those two codes lead on to the folder branch.
    if (::unlinkat(folder, name.c_str(), 0) == 0)
        return std::nullopt;
    if (errno != EISDIR && errno != EPERM)
        return lastError();
    // O_NOFOLLOW keeps the descent from entering a link that has taken the folder's place since
    // the unlink was tried.
    Fd sub(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub.valid())
        return lastError();
    if (forcing)
        ::fchmod(sub.get(), S_IRWXU);
    auto names = entryNames(sub.get());
    if (!names)
        return lastError();
    // The names were collected beforehand, so removing entries does not disturb the listing. The
    // first failure ends the removal, leaving the remaining entries where they are.
    for (const auto& entry : *names) {
        if (auto error = removeAt(sub.get(), entry, forcing))
            return error;
    }
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
        return lastError();
    return std::nullopt;
}

// ---- copying

bool isIgnorableXattrError(int code) {
    // These codes mean that the destination does not support, refuses or cannot fit the attribute.
    // Others, such as ENOSPC, still fail the copy.
    return code == ENOTSUP || code == EOPNOTSUPP || code == EPERM || code == EACCES || code == ERANGE;
}

// Extended attributes carry tags; a destination that cannot hold them still gets the content.
Error copyXattrs(int from, int to) {
    // A call without a buffer reports the length needed. Both no attributes and a list that cannot
    // be read count as nothing to copy.
    ssize_t length = ::flistxattr(from, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::vector<char> names(std::size_t(length) + 1);
    length = ::flistxattr(from, names.data(), names.size());
    if (length <= 0)
        return std::nullopt;
    std::vector<char> value;
    // The list holds zero-terminated names back to back: "user.a" and "user.b" take 7 bytes each,
    // so the pointer steps 0, 7 and stops at 14.
    for (const char* name = names.data(); name < names.data() + length; name += std::strlen(name) + 1) {
        ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            continue;
        // The extra byte keeps the buffer size above zero for an empty value; with a size of zero
        // fgetxattr would report the length again instead of reading.
        value.resize(std::size_t(size) + 1);
        size = ::fgetxattr(from, name, value.data(), value.size());
        if (size < 0)
            continue;
        if (::fsetxattr(to, name, value.data(), std::size_t(size), 0) != 0 && !isIgnorableXattrError(errno))
            return lastError();
    }
    return std::nullopt;
}

// Whether an item belongs to this process's own user and group, read once: a copy asks for every file.
bool isOwnedByUs(const struct stat& info) {
    static const uid_t user = ::geteuid();
    static const gid_t group = ::getegid();
    return info.st_uid == user && info.st_gid == group;
}

// Ownership follows the original only where we may give it; a copy we own is still a good copy.
void copyOwner(int to, const struct stat& info) {
    if (!isOwnedByUs(info))
        (void)::fchown(to, info.st_uid, info.st_gid);
}

Error copyAttributes(int from, int to, const struct stat& info) {
    // The order matters. Changing the owner can clear the setuid and setgid bits, which fchmod
    // then restores; user attributes need write permission, which the final mode may take away;
    // and the times come last because writing the content has moved them.
    copyOwner(to, info);
    if (auto error = copyXattrs(from, to))
        return error;
    if (::fchmod(to, info.st_mode & 07777) != 0)
        return lastError();
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(to, times) != 0)
        return lastError();
    return std::nullopt;
}

// What one tree copy has learnt about its two file systems, so later files skip the kernel copy
// paths that cannot work between them.
struct CopyContext {
    // Both flags turn from true to false and not back. Each call of `copy` makes a new context, so
    // a refusal is not carried over to another pair of file systems.
    bool mayClone = true;
    bool mayCopyInKernel = true;
};

bool isUnsupportedHere(int code) {
    // Codes that say the method does not work for these files, as opposed to a real failure such
    // as ENOSPC or EIO. ENOTTY is the usual answer to an ioctl that the file system does not know.
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP || code == ENOTSUP ||
           code == ENOTTY || code == EBADF;
}

// Copies bytes from `offset` up to `end` (to the end of the file when none).
Error copyRangeByReading(int from, int to, off_t offset, std::optional<off_t> end) {
    constexpr std::size_t bufferSize = std::size_t(1) << 20;
    // Allocated on a thread's first use and kept for its later files; at 1 MiB it would weigh
    // heavily on the stack.
    thread_local std::unique_ptr<char[]> buffer(new char[bufferSize]);
    while (!end || offset < *end) {
        std::size_t wanted = end ? std::min(bufferSize, std::size_t(*end - offset)) : bufferSize;
        ssize_t got = ::pread(from, buffer.get(), wanted, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        // Reaching the end of the file before `end`, as when the source shrinks meanwhile,
        // finishes the range without an error.
        if (got == 0)
            break;
        // pwrite may take less than it is given. With 1000 bytes read and 600 written, the next
        // round writes the remaining 400 at `offset` + 600.
        for (ssize_t written = 0; written < got;) {
            ssize_t put = ::pwrite(to, buffer.get() + written, std::size_t(got - written), offset + written);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return lastError();
            }
            written += put;
        }
        offset += got;
    }
    return std::nullopt;
}

// Uses copy_file_range until it proves unsupported, then goes on by reading from the offset
// already reached, so finished bytes are not copied again. A range of 2.5 GiB is asked for as 1, 1
// and 0.5 GiB when each call is met in full.
Error copyRange(int from, int to, off_t offset, std::optional<off_t> end, CopyContext& context) {
    constexpr off_t chunk = off_t(1) << 30;
    while (context.mayCopyInKernel && (!end || offset < *end)) {
        off_t in = offset;
        off_t out = offset;
        ssize_t copied = ::copy_file_range(from, &in, to, &out,
                                           std::size_t(end ? std::min(chunk, *end - offset) : chunk), 0);
        if (copied > 0) {
            offset += copied;
            continue;
        }
        // Zero means the source has ended, which is how a copy without a known `end` stops.
        if (copied == 0)
            return std::nullopt;
        if (errno == EINTR)
            continue;
        if (!isUnsupportedHere(errno))
            return lastError();
        context.mayCopyInKernel = false;
    }
    return copyRangeByReading(from, to, offset, end);
}

// Copies only the data of a file with holes, so the copy keeps its holes.
Error copySparse(int from, int to, off_t size, CopyContext& context) {
    // Each round finds the next data and the hole after it. With data at 0-64K and 512K-576K in a
    // 1 MiB file, it copies those two ranges, and the search from 576K then finds no more.
    for (off_t position = 0; position < size;) {
        off_t data = ::lseek(from, position, SEEK_DATA);
        if (data < 0) {
            // ENXIO says that no data follows, so the rest is one hole. Any other error means
            // holes cannot be looked up here, and everything from `position` to the end is copied
            // as plain bytes.
            if (errno == ENXIO)
                break;
            return copyRange(from, to, position, std::nullopt, context);
        }
        off_t hole = ::lseek(from, data, SEEK_HOLE);
        if (hole < 0)
            hole = size;
        if (auto error = copyRange(from, to, data, hole, context))
            return error;
        position = hole;
    }
    // Nothing is written for a hole at the end, so the length must be set explicitly; in the 1 MiB
    // example the copy would otherwise end at 576K.
    if (::ftruncate(to, size) != 0)
        return lastError();
    return std::nullopt;
}

Error copyBytes(int from, int to, const struct stat& info, CopyContext& context) {
    // A reflink shares the blocks where the file system offers it.
    if (context.mayClone) {
        // A successful clone covers the whole content. Any failure falls through to copying bytes,
        // but only a code that rules cloning out here stops later files from trying.
        if (::ioctl(to, FICLONE, from) == 0)
            return std::nullopt;
        if (isUnsupportedHere(errno))
            context.mayClone = false;
    }
    // st_blocks counts units of 512 bytes, so fewer allocated bytes than the size points to holes:
    // 8 blocks are 4096 bytes, far below a size of 1 MiB.
    if (info.st_blocks * 512 < info.st_size)
        return copySparse(from, to, info.st_size, context);
    return copyRange(from, to, 0, std::nullopt, context);
}

// Declared ahead because copyFolder and copyEntry call each other.
Error copyEntry(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                const struct stat& info, CopyContext& context);

Error copyFile(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
               CopyContext& context) {
    Fd from(::openat(fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid())
        return lastError();
    // Taken from the opened descriptor, so that size, blocks and attributes belong to the very
    // file being read, even if the name has changed hands since the caller's stat.
    struct stat info {};
    if (::fstat(from.get(), &info) != 0)
        return lastError();
    // O_EXCL refuses a name that already exists. Mode 0600 keeps the content private until
    // copyAttributes sets the original's mode, which does not affect the descriptor already open
    // for writing.
    Fd to(::openat(toFolder, toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.valid())
        return lastError();
    if (auto error = copyBytes(from.get(), to.get(), info, context))
        return error;
    return copyAttributes(from.get(), to.get(), info);
}

Error copyFolder(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                 CopyContext& context) {
    Fd from(::openat(fromFolder, fromName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid())
        return lastError();
    struct stat info {};
    if (::fstat(from.get(), &info) != 0)
        return lastError();
    // Private and writable while it fills; the original's mode comes last.
    if (::mkdirat(toFolder, toName.c_str(), S_IRWXU) != 0)
        return lastError();
    Fd to(::openat(toFolder, toName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!to.valid())
        return lastError();
    auto names = entryNames(from.get());
    if (!names)
        return lastError();
    for (const auto& name : *names) {
        struct stat entry {};
        if (::fstatat(from.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return lastError();
        // One failed entry fails the whole folder; the error travels up to `copy`, which removes
        // what was built so far.
        if (auto error = copyEntry(from.get(), name, to.get(), name, entry, context))
            return error;
    }
    // Creating the entries has changed the folder's modification time, so its times, like its
    // mode, can be set only after the last one.
    return copyAttributes(from.get(), to.get(), info);
}

Error copyLink(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
               const struct stat& info) {
    // For a link st_size is the length of its target, but some file systems report 0, hence
    // PATH_MAX. The extra byte holds the terminator and shows that the text fitted: "abc" gets 4
    // bytes, and readlinkat returns 3.
    std::vector<char> target(std::size_t(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    for (;;) {
        ssize_t length = ::readlinkat(fromFolder, fromName.c_str(), target.data(), target.size());
        if (length < 0)
            return lastError();
        // readlinkat cuts a long target without saying so. A completely filled buffer may
        // therefore be incomplete and is doubled for another try.
        if (std::size_t(length) < target.size()) {
            target[std::size_t(length)] = '\0';
            break;
        }
        target.resize(target.size() * 2);
    }
    if (::symlinkat(target.data(), toFolder, toName.c_str()) != 0)
        return lastError();
    if (!isOwnedByUs(info))
        (void)::fchownat(toFolder, toName.c_str(), info.st_uid, info.st_gid, AT_SYMLINK_NOFOLLOW);
    // Without AT_SYMLINK_NOFOLLOW the times would land on the link's target. No mode is set, since
    // Linux does not use a link's own.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::utimensat(toFolder, toName.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return lastError();
    return std::nullopt;
}

Error copySpecial(int toFolder, const std::string& toName, const struct stat& info) {
    // FIFOs, sockets and device nodes are made anew and not opened, so a FIFO without a writer
    // cannot block the copy. Device nodes need a privilege, and without it the copy fails here.
    if (::mknodat(toFolder, toName.c_str(), info.st_mode, info.st_rdev) != 0)
        return lastError();
    if (!isOwnedByUs(info))
        (void)::fchownat(toFolder, toName.c_str(), info.st_uid, info.st_gid, AT_SYMLINK_NOFOLLOW);
    // The umask may have removed permission bits in mknodat, and a change of owner can clear
    // setuid and setgid, so the full mode is set again.
    if (::fchmodat(toFolder, toName.c_str(), info.st_mode & 07777, 0) != 0)
        return lastError();
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::utimensat(toFolder, toName.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return lastError();
    return std::nullopt;
}

Error copyEntry(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                const struct stat& info, CopyContext& context) {
    // `info` must come from a stat that does not follow links, as both callers provide; otherwise
    // a link would be taken for its target's type.
    if (S_ISREG(info.st_mode))
        return copyFile(fromFolder, fromName, toFolder, toName, context);
    if (S_ISDIR(info.st_mode))
        return copyFolder(fromFolder, fromName, toFolder, toName, context);
    if (S_ISLNK(info.st_mode))
        return copyLink(fromFolder, fromName, toFolder, toName, info);
    return copySpecial(toFolder, toName, info);
}

// Puts a finished item under its final name, never over an existing one.
Error renameIntoPlace(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName) {
    // The kernel checks and renames in one step, so a name taken in the meantime gives EEXIST and
    // keeps what stands there.
    if (::renameat2(fromFolder, fromName.c_str(), toFolder, toName.c_str(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    if (errno != EINVAL)
        return lastError();
    // File systems without RENAME_NOREPLACE: check, then rename.
    struct stat info {};
    if (::fstatat(toFolder, toName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return errorText(EEXIST);
    if (::renameat(fromFolder, fromName.c_str(), toFolder, toName.c_str()) != 0)
        return lastError();
    return std::nullopt;
}

// ---- measuring

std::int64_t folderBytes(int folder) {
    // Entries that vanish or cannot be read count as zero, so the sum may be too low but does not
    // fail. That suits a tree that is still being filled.
    auto names = entryNames(folder);
    if (!names)
        return 0;
    std::int64_t total = 0;
    for (const auto& name : *names) {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode)) {
            total += info.st_size;
        } else if (S_ISDIR(info.st_mode)) {
            Fd sub(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.valid())
                total += folderBytes(sub.get());
        }
    }
    return total;
}

std::optional<std::int64_t> measure(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    // Anything but a folder gives its own st_size, so a lone link counts the length of its target
    // text, whereas links inside a folder add nothing.
    if (!S_ISDIR(info.st_mode))
        return std::int64_t(info.st_size);
    Fd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return std::nullopt;
    return folderBytes(folder.get());
}

// The original of a move across volumes, once its copy stands complete under the final name. It
// first goes under a hidden name of the job beside itself: a removal cut short (a large folder, the
// agent killed) then leaves one hidden item that the job's record names, never a half-emptied
// original under its own name. A removal that fails puts what is left back under its name.
Error removeMovedOriginal(const std::string& from) {
    const auto failed = [](const std::string& why) {
        return fmt::format("The copy is complete, but the original could not be removed: {}", why);
    };
    const std::string folder = parentOf(from);
    // Staying in the same folder lets a plain rename do. A parent of "/" becomes an empty prefix,
    // so the hidden name follows one slash, not two.
    const std::string aside = (folder == "/" ? "" : folder) + "/" + TemporaryNames::make(movedPrefix);
    if (auto error = renameIntoPlace(AT_FDCWD, from, AT_FDCWD, aside))
        return failed(*error);
    auto error = remove(aside);
    if (!error)
        return std::nullopt;
    (void)renameIntoPlace(AT_FDCWD, aside, AT_FDCWD, from);
    return failed(*error);
}

} // namespace

// lstat makes a link whose target is gone count as existing, since its name is taken all the same.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(stripped(path).c_str(), &info) == 0;
}

// Follows links, so a link to a folder counts as a folder; a dangling one does not.
bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(stripped(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// False also covers a path that cannot be opened as a folder, so it does not prove that there are
// entries.
bool isEmptyFolder(const std::string& path) {
    DIR* folder = ::opendir(stripped(path).c_str());
    if (folder == nullptr)
        return false;
    bool empty = true;
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    // A folder that could not be read whole is not known to be empty.
    empty = empty && errno == 0;
    ::closedir(folder);
    return empty;
}

// The parent must exist already, a taken name fails with EEXIST, and the umask narrows the mode.
Error createDirectory(const std::string& path) {
    if (::mkdir(stripped(path).c_str(), 0777) != 0)
        return lastError();
    return std::nullopt;
}

Error copy(const std::string& source, const std::string& destination) {
    const std::string from = stripped(source);
    const std::string to = stripped(destination);
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0)
        return lastError();
    // Whether the name is taken is not asked first: the caller has just looked, and the last step
    // puts the copy in place only where nothing is, so a name taken since fails there all the same.
    // A folder copied into itself would copy its own copy, without end.
    if (S_ISDIR(info.st_mode)) {
        // Resolved paths see through links, and the destination's parent is used because the
        // destination itself need not exist yet. The added slash keeps siblings apart: copying
        // "/a" to "/a/b/c" is refused, to "/ab/c" it is not.
        auto folder = canonicalPath(from);
        auto target = canonicalPath(parentOf(to));
        if (folder && target &&
            (*folder == "/" || *target == *folder || target->rfind(*folder + "/", 0) == 0))
            return errorText(EINVAL);
    }
    // Whole paths, not the two folders opened first: a job of a thousand files would open and close
    // them a thousand times.
    const std::string folder = parentOf(to);
    const std::string temporary = (folder == "/" ? "" : folder) + "/" + temporaryName();
    // Stays registered through the rename and any clean-up. Once the item has its final name,
    // byteSize finds it there first and does not consult the map.
    InFlightCopy registered(to, temporary);
    CopyContext context;
    Error error = copyEntry(AT_FDCWD, from, AT_FDCWD, temporary, info, context);
    if (!error)
        error = renameIntoPlace(AT_FDCWD, temporary, AT_FDCWD, to);
    // Also reached when the final rename finds the name taken. The error is already held as text,
    // so the clean-up may change errno, and a failure of its own is dropped.
    if (error)
        (void)removeAt(AT_FDCWD, temporary, true);
    return error;
}

Error move(const std::string& source, const std::string& destination) {
    const std::string from = stripped(source);
    const std::string to = stripped(destination);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    // The original is touched only after the copy has been put in place. If its removal then
    // fails, the move reports an error although the copy stays.
    if (errno == EXDEV) {
        if (auto error = copy(from, to))
            return error;
        return removeMovedOriginal(from);
    }
    // EINVAL can mean that the file system lacks RENAME_NOREPLACE, which renameIntoPlace works
    // around, or that a folder would move into itself, which the plain rename refuses again.
    if (errno == EINVAL)
        return renameIntoPlace(AT_FDCWD, from, AT_FDCWD, to);
    return lastError();
}

Error remove(const std::string& path) {
    const std::string item = stripped(path);
    if (item == "/")
        return errorText(EBUSY);
    // O_PATH is enough as a starting point for unlinkat and does not need read permission on the
    // parent.
    Fd folder(::open(parentOf(item).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return lastError();
    // Without `forcing`, a read-only folder keeps its mode, and if that protects its entries the
    // refusal goes back to the caller.
    return removeAt(folder.get(), nameOf(item), false);
}

namespace {

// The bytes of the regular files at `name` in `folder` and below, links not followed.
std::int64_t bytesAt(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (S_ISREG(info.st_mode))
        return info.st_size;
    if (!S_ISDIR(info.st_mode))
        return 0;
    Fd sub(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub.valid())
        return 0;
    std::int64_t total = 0;
    for (const auto& entry : entryNames(sub.get()).value_or(std::vector<std::string>{}))
        total += bytesAt(sub.get(), entry);
    return total;
}

} // namespace

// Looks at the folder's direct entries and removes each match with all below it. A failure is
// noted in that item's result and the rest go on. A folder that cannot be opened, or is itself a
// link, gives an empty list, just as no matches do.
std::vector<Removal> removeNamed(const std::string& folder,
                                 const std::function<bool(std::string_view name)>& isNamed) {
    std::vector<Removal> removed;
    Fd opened(::open(stripped(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.valid())
        return removed;
    for (const auto& name : entryNames(opened.get()).value_or(std::vector<std::string>{})) {
        if (!isNamed(name))
            continue;
        const std::string base = stripped(folder);
        // The size is measured before the removal, while there is still something to measure, so
        // after a failed removal it tells what was there, not what was freed.
        Removal removal{(base == "/" ? "" : base) + "/" + name, bytesAt(opened.get(), name), std::nullopt};
        // Half-built copies may carry the read-only modes of what they copy.
        removal.error = removeAt(opened.get(), name, true);
        removed.push_back(std::move(removal));
    }
    return removed;
}

std::optional<std::int64_t> byteSize(const std::string& path) {
    const std::string item = stripped(path);
    if (auto size = measure(item))
        return size;
    std::string temporary;
    {
        // The lock covers just the lookup: measuring may walk a large tree and would hold up
        // copies that start or end. If the copy finishes in between, the temporary is gone and the
        // answer is none.
        std::lock_guard guard(inFlightLock);
        auto found = inFlight.find(item);
        if (found == inFlight.end())
            return std::nullopt;
        temporary = found->second;
    }
    return measure(temporary);
}

// Asked for every item of a job, so the common answers come from two stats: resolving a path walks
// and reads each of its folders.
bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    const bool firstThere = ::stat(a.c_str(), &first) == 0;
    const bool secondThere = ::stat(b.c_str(), &second) == 0;
    // stat follows links, so a link equals its target, and so do two hard links to one file.
    if (firstThere && secondThere)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (!firstThere && !secondThere)
        return standardizedPath(a) == standardizedPath(b);
    // A path that is not there matches the other only through its text, once "." and ".." are taken
    // out, and that text must then name something that is there.
    const std::string& missing = firstThere ? b : a;
    const std::string& present = firstThere ? a : b;
    // For "/d/gone/../f" against an existing "/d/f", stat fails on the missing "gone", but the
    // text reduces to "/d/f", which exists and equals the other's resolved path, so the two match.
    const std::string text = standardizedPath(missing);
    struct stat probe {};
    if (text == missing || ::stat(text.c_str(), &probe) != 0)
        return false;
    return canonicalPath(present).value_or(standardizedPath(present)) == text;
}

// Compares the entries themselves: a link and its target differ, while two hard links are the
// same. If either is not there, the answer is false.
bool isSameItem(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::lstat(stripped(a).c_str(), &first) != 0 || ::lstat(stripped(b).c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::unordered_set<std::string>> linkNames(const std::string& folder) {
    DIR* dir = ::opendir(stripped(folder).c_str());
    if (!dir)
        return std::nullopt;
    std::unordered_set<std::string> names;
    for (;;) {
        // Cleared before each readdir, because a failed fstatat in the previous round would
        // otherwise look like a read error at the end.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        bool isLink = entry->d_type == DT_LNK;
        // Some file systems do not give the type with the name.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isLink = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISLNK(info.st_mode);
        }
        if (isLink)
            names.emplace(entry->d_name);
    }
    const int readError = errno;
    ::closedir(dir);
    // A listing cut short gives none, so that a partial set is not mistaken for all the links.
    if (readError != 0)
        return std::nullopt;
    return names;
}

std::optional<std::string> linkTarget(const std::string& path) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(stripped(path).c_str(), text.data(), text.size());
        if (length < 0)
            return std::nullopt;
        // readlink cuts without notice, so only a result shorter than the buffer is known to be
        // whole: 255 bytes are accepted at once, while 256 lead to a second try with 512.
        if (std::size_t(length) < text.size()) {
            text.resize(std::size_t(length));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

Error pointLink(const std::string& path, const std::string& target) {
    const std::string link = stripped(path);
    struct stat info {};
    if (::lstat(link.c_str(), &info) != 0)
        return lastError();
    if (!S_ISLNK(info.st_mode))
        return errorText(EINVAL);
    const auto slash = link.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : link.substr(0, slash);
    // The new link is made in the old one's folder, so that the exchange stays within one file
    // system and the path names something throughout.
    const std::string fresh = (folder == "/" ? "" : folder) + "/" + temporaryName();
    if (::symlink(target.c_str(), fresh.c_str()) != 0)
        return lastError();
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) {
        // Whatever stood at the path meanwhile is at the hidden name now: only a link may go.
        struct stat swapped {};
        if (::lstat(fresh.c_str(), &swapped) == 0 && S_ISLNK(swapped.st_mode)) {
            ::unlink(fresh.c_str());
            return std::nullopt;
        }
        ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        ::unlink(fresh.c_str());
        return errorText(EINVAL);
    }
    const int exchangeError = errno;
    // File systems without the exchange: the link was checked a moment ago.
    if (exchangeError == EINVAL && ::rename(fresh.c_str(), link.c_str()) == 0)
        return std::nullopt;
    // After EINVAL the plain rename was tried, and errno is its reason; otherwise it was skipped
    // and the exchange's own error counts. The text is made before unlink can change errno.
    const Error error = errorText(exchangeError == EINVAL ? errno : exchangeError);
    ::unlink(fresh.c_str());
    return error;
}

std::optional<std::string> canonicalPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the free below. Every
    // part of the path must exist, or the answer is none.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// Works on the text alone and needs nothing to exist: "/a/./b/../c/" becomes "/a/c", and ".." at
// the root is dropped. Links are not resolved, so "/a/link/.." gives "/a" wherever the link leads.
std::string standardizedPath(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute.front() != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        // If the working folder cannot be told, a relative path is taken from the root.
        absolute = std::string(cwd ? cwd : "/") + "/" + absolute;
        std::free(cwd);
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= absolute.size()) {
        auto end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

} // namespace veltrip::FileSystem
