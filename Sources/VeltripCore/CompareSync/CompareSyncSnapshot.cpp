#include "VeltripCore/CompareSync/CompareSyncSnapshot.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/Text.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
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

// What one child's stat said, kept small until the entries are made in their order.
struct Facts {
    bool examined = false;
    bool isFolder = false;
    std::int64_t byteSize = 0;
    timespec modified{};
};

Facts factsOf(int folderFd, const char* name) {
    struct stat info {};
    if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return {true, S_ISDIR(info.st_mode), static_cast<std::int64_t>(info.st_size), info.st_mtim};
}

Entry entryFor(const std::string& folder, std::string_view name, const Facts& facts) {
    std::string fullPath;
    fullPath.reserve(folder.size() + 1 + name.size());
    if (folder != "/")
        fullPath.append(folder);
    fullPath.append("/").append(name);
    if (!facts.examined)
        return Entry(name, fullPath, EntryKind::file, std::nullopt, std::nullopt);
    const Date modified = Date::fromUnix(static_cast<double>(facts.modified.tv_sec) +
                                         static_cast<double>(facts.modified.tv_nsec) / 1e9);
    if (facts.isFolder)
        return Entry(name, fullPath, EntryKind::folder, std::nullopt, modified);
    return Entry(name, fullPath, EntryKind::file, facts.byteSize, modified);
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

    // The names in one buffer and the facts in a small record each, as the folder lists them; the
    // entries are then made once, in the file manager's order, into a list of their exact number.
    std::string names;
    std::vector<std::size_t> nameEnds;
    std::vector<Facts> facts;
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
        const std::string_view name = child->d_name;
        if (name == "." || name == "..")
            continue;
        names.append(name);
        nameEnds.push_back(names.size());
        facts.push_back(factsOf(folderFd, child->d_name));
    }

    std::vector<std::string_view> views;
    views.reserve(nameEnds.size());
    for (std::size_t index = 0, start = 0; index < nameEnds.size(); start = nameEnds[index++])
        views.push_back(std::string_view(names).substr(start, nameEnds[index] - start));
    std::vector<Entry> entries;
    entries.reserve(views.size());
    for (std::size_t index : Text::finderOrder(views))
        entries.push_back(entryFor(path, views[index], facts[index]));
    return entries;
}

} // namespace veltrip::CompareSync
