/*
 * Tries the real thing: sets a user attribute on a short-lived probe file in the folder and
 * reports the outcome as text. The mount table is read only after a failure, to name the file
 * system in the message.
 */
#include "UserAttributes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/xattr.h>
#include <unistd.h>

namespace veltrip::testing {

namespace {

// The type of the mount holding the folder: the longest mount point that prefixes it.
std::string fileSystemOf(const std::string& folder) {
    std::ifstream mounts("/proc/self/mounts");
    std::string line, best, type = "unknown";
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, fsType;
        fields >> device >> mountPoint >> fsType;
        // The slash test keeps a mount on /tmp from claiming /tmpfoo, while /tmp and /tmp/x both
        // match.
        bool prefixes =
            folder.rfind(mountPoint, 0) == 0 &&
            (mountPoint == "/" || folder.size() == mountPoint.size() || folder[mountPoint.size()] == '/');
        // On equal length the later line wins, since a later mount on the same point covers the
        // earlier one.
        if (prefixes && mountPoint.size() >= best.size()) {
            best = mountPoint;
            type = fsType;
        }
    }
    return type;
}

} // namespace

std::string userAttributeProblem(const std::string& folder) {
    std::string probe = folder + "/.user-attribute-probe";
    int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd < 0)
        return "cannot create " + probe + ": " + std::strerror(errno);
    ::close(fd);
    int result = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0);
    // Saved before unlink, which may overwrite errno.
    int error = errno;
    ::unlink(probe.c_str());
    if (result == 0)
        return {};
    return folder + " is on a " + fileSystemOf(folder) +
           " file system that takes no user extended attributes (" + std::strerror(error) +
           "); tag tests need /tmp on one that does, such as ext4, xfs, btrfs or tmpfs";
}

} // namespace veltrip::testing
