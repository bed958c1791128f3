#include "VeltripCore/CompareSync/CompareSyncSnapshot.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/Text.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::CompareSync {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

Entry entryFor(int folderFd, const std::string& folder, const std::string& name) {
    const std::string fullPath = folder == "/" ? "/" + name : folder + "/" + name;
    struct stat info {};
    if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Entry(name, fullPath, EntryKind::file, std::nullopt, std::nullopt);
    const Date modified = Date::fromUnix(static_cast<double>(info.st_mtim.tv_sec) +
                                         static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
    if (S_ISDIR(info.st_mode))
        return Entry(name, fullPath, EntryKind::folder, std::nullopt, modified);
    return Entry(name, fullPath, EntryKind::file, static_cast<std::int64_t>(info.st_size), modified);
}

} // namespace

std::vector<Entry> snapshot(std::string_view folder) {
    const std::string path = Favorites::normalizePath(folder);
    if (path.empty())
        return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return {};
    }
    const int folderFd = ::dirfd(dir.get());

    std::vector<Entry> entries;
    for (;;) {
        errno = 0;
        const dirent* child = ::readdir(dir.get());
        if (child == nullptr) {
            // A listing that breaks off part way is no listing: half a folder would show the rest as
            // missing or new.
            if (errno != 0)
                return {};
            break;
        }
        const std::string name = child->d_name;
        if (name == "." || name == "..")
            continue;
        entries.push_back(entryFor(folderFd, path, name));
    }

    std::vector<std::string_view> names;
    names.reserve(entries.size());
    for (const auto& entry : entries)
        names.emplace_back(entry.relativePath);
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (std::size_t index : Text::finderOrder(names))
        sorted.push_back(std::move(entries[index]));
    return sorted;
}

} // namespace veltrip::CompareSync
