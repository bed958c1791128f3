/*
 * Judges whether a folder's file system tells upper from lower case in names, and how long a name
 * may be. letterCase goes by the file system type and the folder's casefold flag without touching
 * an item; letterCaseSeenBy instead looks an existing item up under its name with the case turned.
 * Where the evidence does not decide, both answer unknown.
 */
#include "VeltripPlatform/VolumeNames.h"

#include "VeltripPlatform/AsciiCase.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <climits>

namespace veltrip::VolumeNames {

namespace {

bool isCasefolded(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool casefolded = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
    ::close(fd);
    return casefolded;
}

} // namespace

LetterCase letterCaseOfFileSystem(long fileSystemType, bool casefolded) {
    // The flag sits on the folder, so it outranks a type such as ext4 that otherwise respects
    // case.
    if (casefolded)
        return LetterCase::ignored;
    // Masked to 32 bits so that a type widened from a signed 32-bit field still matches constants
    // above 0x7FFFFFFF.
    switch (static_cast<unsigned long>(fileSystemType) & 0xFFFFFFFFul) {
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
        return LetterCase::ignored;
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return LetterCase::respected;
    default:
        return LetterCase::unknown;
    }
}

LetterCase letterCase(const std::string& folder) {
    struct statfs volume {};
    if (::statfs(folder.c_str(), &volume) != 0)
        return LetterCase::unknown;
    return letterCaseOfFileSystem(static_cast<long>(volume.f_type), isCasefolded(folder));
}

LetterCase letterCaseSeenBy(const std::string& itemPath) {
    const auto slash = itemPath.rfind('/');
    std::string turned = itemPath;
    bool hasLetter = false;
    // Only the last part is turned: /m/Foo.txt is looked up as /m/fOO.TXT.
    for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < turned.size(); ++i) {
        const char flipped = AsciiCase::otherCase(turned[i]);
        hasLetter = hasLetter || flipped != turned[i];
        turned[i] = flipped;
    }
    struct stat item {};
    if (!hasLetter || ::lstat(itemPath.c_str(), &item) != 0)
        return LetterCase::unknown;
    struct stat other {};
    if (::lstat(turned.c_str(), &other) != 0)
        return LetterCase::respected;
    if (other.st_dev != item.st_dev || other.st_ino != item.st_ino)
        return LetterCase::respected;
    // The same item: one name for it, or a second name a hard link gave it on a volume that
    // respects case. A folder has no hard links.
    return S_ISDIR(item.st_mode) || item.st_nlink == 1 ? LetterCase::ignored : LetterCase::unknown;
}

std::size_t nameMax(const std::string& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 on failure or when there is no fixed limit; NAME_MAX stands in for both.
    return limit > 0 ? static_cast<std::size_t>(limit) : static_cast<std::size_t>(NAME_MAX);
}

} // namespace veltrip::VolumeNames
