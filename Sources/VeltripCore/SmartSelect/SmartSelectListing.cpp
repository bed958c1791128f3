/*
 * Reads a folder's children and the facts of single items from the file system through POSIX
 * calls. Listing yields ordered paths only; facts are read per path, and tags are laid over them
 * in a separate step. Failures show up as empty lists or absent facts, not as errors.
 */
#include "VeltripCore/SmartSelect/SmartSelectListing.h"

#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/Text.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace veltrip::SmartSelectListing {

namespace {

// Lets unique_ptr close the directory on every return path, including the early one after a read
// error.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

std::vector<std::string> immediateChildren(const std::string& folder) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return {};
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on error; only errno tells them apart, so it is
        // cleared before each call.
        errno = 0;
        const dirent* child = ::readdir(dir.get());
        if (child == nullptr) {
            // A listing that breaks off midway is dropped whole instead of passing for a complete
            // one.
            if (errno != 0)
                return {};
            break;
        }
        const std::string_view name = child->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    // Every child shares the folder, so the names alone give the order.
    const std::vector<std::string_view> keys(names.begin(), names.end());
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const auto index : Text::finderOrder(keys))
        paths.push_back(FileOp::target(folder, names[index]));
    return paths;
}

SmartSelect::Source facts(const std::string& path) {
    bool exists = false;
    bool isDirectory = false;
    std::optional<std::int64_t> byteSize;
    std::optional<Date> modifiedAt;

    struct stat itself {};
    const bool readItself = ::lstat(path.c_str(), &itself) == 0;
    // Only a link has a target apart from itself; anything else answers both questions at once.
    struct stat target = itself;
    // For a dangling link lstat succeeds and stat fails: the item counts as missing, yet keeps the
    // link's own date and size.
    if (!readItself || S_ISLNK(itself.st_mode))
        exists = ::stat(path.c_str(), &target) == 0;
    else
        exists = true;
    isDirectory = exists && S_ISDIR(target.st_mode);
    if (readItself) {
        modifiedAt = Date::fromUnix(static_cast<double>(itself.st_mtim.tv_sec) +
                                    static_cast<double>(itself.st_mtim.tv_nsec) / 1e9);
        // A link to a folder counts as a folder here, so it gets no size either.
        if (!isDirectory)
            byteSize = static_cast<std::int64_t>(itself.st_size);
    }

    return SmartSelect::Source(path, exists, isDirectory, byteSize, modifiedAt, {});
}

SmartSelect::Source source(const std::string& path, const TagStore& tags) {
    SmartSelect::Source read = facts(path);
    auto stored = tags.read(path);
    // On a read error the tag list stays empty, as facts left it.
    if (!stored.error) {
        read.tagNames = std::move(stored.names);
        std::sort(read.tagNames.begin(), read.tagNames.end());
    }
    return read;
}

} // namespace veltrip::SmartSelectListing
