/*
 * Reads a folder's visible entries, sorts them and cuts the list to a cap, then works out how tall
 * a row must be to show them. A failed open or read gives a result flagged unreadable with no
 * children. The height functions touch no disk and work from the counts alone.
 */
#include "VeltripCore/Shelf/FolderPeek.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace veltrip::FolderPeek {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool entryIsDirectory(const dirent& entry, const std::string& path) {
    // Some file systems report no type, and only then is the extra lstat needed. It does not
    // follow links, so both ways agree that a link to a folder is not a folder; a failed lstat
    // also means not a folder.
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool listedBefore(const Child& a, const Child& b) {
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    if (const int byName = Text::caseInsensitiveCompare(a.name, b.name); byName != 0)
        return byName < 0;
    // Names equal apart from case, such as "a" and "A", would otherwise have no fixed order
    // between them.
    return a.path < b.path;
}

} // namespace

Result enumerate(const std::string& path, long long cap) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir)
        return {{}, 0, true};
    const std::string folder = ReferenceFormat::stripTrailingSlashes(path);
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    std::vector<Child> entries;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call. An error midway discards the entries gathered so far.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0)
                return {{}, 0, true};
            break;
        }
        const std::string name = entry->d_name;
        if (name.empty() || name.front() == '.')
            continue;
        const std::string childPath = prefix + name;
        entries.push_back({name, entryIsDirectory(*entry, childPath), childPath});
    }
    // Sorting precedes the cut, so the cap keeps the first entries in display order rather than in
    // disk order.
    std::sort(entries.begin(), entries.end(), listedBefore);
    const auto limit = static_cast<std::size_t>(std::max(cap, 0LL));
    Result result;
    if (limit < entries.size()) {
        result.overflowCount = static_cast<long long>(entries.size() - limit);
        entries.resize(limit);
    }
    result.children = std::move(entries);
    return result;
}

double peekStripHeight(long long childCount, bool overflow) {
    // At least one line is kept for the status text. Three children with overflow make 4 lines, 4
    // * 20 + 2 * 6 = 92; no children make 32.
    const auto lines = static_cast<double>(std::max(childCount, 1LL) + (overflow ? 1 : 0));
    return lines * peekLineHeight + 2 * peekVerticalInset;
}

double rowHeight(double base, std::optional<long long> expandedChildCount, bool overflow) {
    if (!expandedChildCount)
        return base;
    return base + peekStripHeight(*expandedChildCount, overflow);
}

double rowHeight(double base, const std::optional<Result>& result) {
    if (!result)
        return base;
    return base + peekStripHeight(static_cast<long long>(result->children.size()), result->hasOverflow());
}

} // namespace veltrip::FolderPeek
