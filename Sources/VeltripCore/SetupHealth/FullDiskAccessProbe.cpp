#include "VeltripCore/SetupHealth/FullDiskAccessProbe.h"

#include "VeltripPlatform/XdgPaths.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::FullDiskAccessProbe {

namespace {

struct Decision {
    FullDiskAccessStatus status = FullDiskAccessStatus::unknown;
    std::string folder;
};

Decision decide(const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) {
            // A confined app may be refused even a look at the folder.
            if (isPermissionDenied(errno))
                return {FullDiskAccessStatus::denied, folder};
            continue;
        }
        if (!S_ISDIR(info.st_mode))
            continue;
        // Opening is not enough: a folder that may be opened but not read fails at the first entry.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (isPermissionDenied(errno))
                return {FullDiskAccessStatus::denied, folder};
            continue;
        }
        DIR* listing = ::fdopendir(fd);
        if (listing == nullptr) {
            ::close(fd);
            continue;
        }
        // "." and ".." come from the listing's first block even where the folder's own entries are
        // refused: only an entry of its own, or its end, shows it can be listed.
        const dirent* entry = nullptr;
        do {
            errno = 0;
            entry = ::readdir(listing);
        } while (entry != nullptr &&
                 (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0));
        const bool listed = entry != nullptr || errno == 0;
        const int readError = errno;
        ::closedir(listing);
        if (listed)
            return {FullDiskAccessStatus::granted, folder};
        if (isPermissionDenied(readError))
            return {FullDiskAccessStatus::denied, folder};
    }
    return {};
}

} // namespace

FullDiskAccessStatus status(const std::vector<std::string>& folders) {
    return decide(folders).status;
}

std::optional<std::string> firstRefused(const std::vector<std::string>& folders) {
    const Decision decision = decide(folders);
    if (decision.status != FullDiskAccessStatus::denied)
        return std::nullopt;
    return decision.folder;
}

std::vector<std::string> userFolders() {
    return {XdgPaths::documentsDir(), XdgPaths::desktopDir(), XdgPaths::downloadDir()};
}

bool isPermissionDenied(int errorNumber) {
    return errorNumber == EACCES || errorNumber == EPERM;
}

} // namespace veltrip::FullDiskAccessProbe
