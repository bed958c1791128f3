/*
 * Checks type, owner and permissions before a folder or file is accepted. prepare inspects a
 * folder and may tighten its mode; openOwnFile opens a file first and then judges the open
 * descriptor. Both report a refusal as text, and both compare the owner with the real user id, so
 * a file owned by root is refused when the app runs as another user.
 */
#include "VeltripPlatform/PrivateFolder.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace veltrip::PrivateFolder {

namespace {

// lstat describes a link itself, so a link to a proper folder is still refused. Only ENOENT counts
// as missing; another error is a refusal.
Check check(const std::string& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        const int code = errno;
        if (code == ENOENT)
            return {State::missing, {}, 0};
        return {State::refused, std::strerror(code), 0};
    }
    if (S_ISLNK(info.st_mode))
        return {State::refused, "it is a symbolic link", 0};
    if (!S_ISDIR(info.st_mode))
        return {State::refused, "it is not a folder", 0};
    if (info.st_uid != ::getuid())
        return {State::refused, fmt::format("it is owned by another user (uid {})", info.st_uid), 0};
    return {State::usable, {}, info.st_mode & 07777};
}

} // namespace

Check prepare(const std::string& folder, const Log& log, const std::string& logPrefix) {
    auto checked = check(folder);
    if (checked.state != State::usable || (checked.mode & (S_IWGRP | S_IWOTH)) == 0)
        return checked;
    // Others who may write in the folder may take a file out and put another in its place: only the
    // user may.
    if (::chmod(folder.c_str(), 0700) != 0) {
        checked.state = State::refused;
        checked.refusal =
            fmt::format("it is writable by others (mode {:04o}) and could not be made private: {}",
                        checked.mode, std::strerror(errno));
        return checked;
    }
    if (log)
        log(fmt::format("{} the folder {} was writable by others (mode {:04o}), set to 0700", logPrefix,
                        folder, checked.mode));
    checked.mode = 0700;
    return checked;
}

OpenedFile openOwnFile(const std::string& path) {
    OpenedFile opened;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the type check below
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        opened.refusal = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return opened;
    }
    // The status comes from the descriptor, so it describes the file that was opened even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &opened.info) != 0)
        opened.refusal = std::strerror(errno);
    else if (opened.statted = true; !S_ISREG(opened.info.st_mode))
        opened.refusal = "not a regular file";
    else if (opened.info.st_uid != ::getuid())
        opened.refusal = "owned by another user";
    else if (opened.info.st_mode & S_IWOTH)
        opened.refusal = "writable by others";
    if (!opened.refusal.empty()) {
        ::close(fd);
        return opened;
    }
    opened.fd = fd;
    return opened;
}

} // namespace veltrip::PrivateFolder
