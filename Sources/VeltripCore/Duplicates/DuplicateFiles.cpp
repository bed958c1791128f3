/*
 * Reads a folder and its files for the duplicate search. entries lists and sorts the regular
 * files; signatures then narrows a list by size, by a hash of the first headSize bytes and by a
 * SHA-256 of the whole content, so the costliest reads come last and touch the fewest files. The
 * two reading passes run through forEachIndex, which gives each index to one thread and returns
 * when the work is finished. sameContent and hasOtherNames look at the disk afresh and use nothing
 * from an earlier scan.
 */
#include "VeltripCore/Duplicates/DuplicateFiles.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Duplicates/RegularFile.h"
#include "VeltripCore/FileOps/FileDigest.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/ChildPath.h"
#include "VeltripCore/Foundation/Text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <utility>

namespace veltrip::DuplicateFiles {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// Runs `work(index)` for every index below `count` on up to `workers` threads, the calling thread
// among them.
void forEachIndex(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& work) {
    // Each increment hands out a new index, so no two threads work on the same one. The callers'
    // work writes only to the slot of its own index and so needs no lock.
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (std::size_t index = next++; index < count; index = next++)
            work(index);
    };
    const std::size_t threads = std::min<std::size_t>(std::max(workers, 1u), count);
    // A jthread joins when it is destroyed, so the function returns only after the helpers finish.
    // The vector is declared after next and drain and is therefore destroyed before them, while
    // the threads may still be using both.
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < threads; ++i)
        helpers.emplace_back(drain);
    drain();
}

// Each text's place in file-manager order; texts with the same bytes share a place.
std::vector<std::size_t> finderRanks(const std::vector<std::string_view>& texts) {
    const auto order = Text::finderOrder(texts);
    std::vector<std::size_t> ranks(texts.size());
    std::size_t rank = 0;
    // Ranks rather than positions let equal texts tie, so that the next sort key can decide: "a",
    // "a", "b" get 0, 0, 1.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && texts[order[i]] != texts[order[i - 1]])
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

struct Head {
    bool readable = false;
    std::size_t key = 0; // a hash of the first bytes; equal contents give equal keys
};

// A file that cannot be opened or read comes back with readable false and key 0, so the key means
// something only once readable has been tested.
Head readHead(const std::string& path) {
    auto file = RegularFile::open(path);
    if (!file)
        return {};
    // One buffer per thread, reused from file to file. The hash covers only the bytes just read,
    // so leftovers of a longer file do not matter.
    thread_local std::unique_ptr<unsigned char[]> buffer(new unsigned char[headSize]);
    const auto count = file->readUpTo(buffer.get(), headSize);
    if (!count)
        return {};
    return {true, std::hash<std::string_view>{}(
                      std::string_view(reinterpret_cast<const char*>(buffer.get()), *count))};
}

} // namespace

std::vector<DuplicateScan::Entry> entries(const std::string& folder) {
    const std::string root = Favorites::normalizePath(folder);
    std::unique_ptr<DIR, DirectoryCloser> directory(root.empty() ? nullptr : ::opendir(root.c_str()));
    if (!directory)
        return {};
    // The descriptor belongs to directory, which has to stay open while names are looked up
    // relative to it.
    const int directoryFd = ::dirfd(directory.get());

    struct Found {
        std::string name;
        FileOp::NameParts parts;
        dev_t device;
        ino_t inode;
        std::int64_t byteSize;
        bool hasOtherNames;
    };
    std::vector<Found> found;
    while (const dirent* child = ::readdir(directory.get())) {
        if (child->d_name[0] == '.')
            continue;
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW describes a link itself, which then fails the regular-file test. A
        // name that vanished after readdir returned it is passed over too.
        if (::fstatat(directoryFd, child->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        found.push_back({child->d_name, FileOp::splitName(child->d_name), info.st_dev, info.st_ino,
                         std::int64_t(info.st_size), info.st_nlink > 1});
    }

    // The names before their extensions, as a file manager orders them: "photo.jpg" comes before its
    // copy "photo 2.jpg", so the original is the copy that stays.
    std::vector<std::string_view> stems, extensions;
    for (const Found& each : found) {
        stems.push_back(each.parts.stem);
        extensions.push_back(each.parts.ext);
    }
    const auto stemRanks = finderRanks(stems), extensionRanks = finderRanks(extensions);
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Names within one folder differ, so the name as last key settles files whose stems and
    // extensions rank equal.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(stemRanks[a], extensionRanks[a], found[a].name) <
               std::tie(stemRanks[b], extensionRanks[b], found[b].name);
    });
    std::set<std::pair<dev_t, ino_t>> listedFiles;
    std::vector<DuplicateScan::Entry> result;
    result.reserve(found.size());
    for (std::size_t index : order) {
        const Found& each = found[index];
        // Relies on the sorted order: of several names of one file, the first in that order is
        // listed and the rest are dropped.
        if (listedFiles.emplace(each.device, each.inode).second)
            result.emplace_back(childPath(root, each.name), each.byteSize, each.hasOtherNames);
    }
    return result;
}

std::optional<std::string> contentSignature(const std::string& path) {
    auto file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    return FileDigest::sha256HexOfOpenFile(file->descriptor());
}

std::unordered_map<std::string, std::string> signatures(const std::vector<DuplicateScan::Entry>& entries,
                                                        unsigned workers) {
    // Only sizes that at least two different paths share can form a group.
    std::unordered_map<std::int64_t, std::vector<const DuplicateScan::Entry*>> bySize;
    // These views, like the pointers in bySize, refer into entries, which outlives them. A path
    // given twice counts once; otherwise it would seem to share its size with another file.
    std::set<std::string_view> seenPaths;
    for (const auto& entry : entries) {
        if (!entry.path.empty() && seenPaths.insert(entry.path).second)
            bySize[entry.byteSize].push_back(&entry);
    }
    std::vector<const DuplicateScan::Entry*> shared;
    for (const auto& entry : entries) {
        auto it = bySize.find(entry.byteSize);
        // The first entry of a size appends the whole bucket and the others append nothing. With
        // sizes 5, 7, 5, shared holds entries 0 and 2, once each.
        if (it != bySize.end() && it->second.size() >= 2 && it->second.front() == &entry)
            shared.insert(shared.end(), it->second.begin(), it->second.end());
    }

    std::vector<Head> heads(shared.size());
    forEachIndex(shared.size(), workers, [&](std::size_t i) { heads[i] = readHead(shared[i]->path); });

    std::map<std::pair<std::int64_t, std::size_t>, std::size_t> headCounts;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        if (heads[i].readable)
            ++headCounts[{shared[i]->byteSize, heads[i].key}];
    }
    std::vector<const DuplicateScan::Entry*> whole;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        // Different heads that happen to share a hash only cost an extra full read, since the
        // digest decides in the end.
        if (heads[i].readable && headCounts[{shared[i]->byteSize, heads[i].key}] >= 2)
            whole.push_back(shared[i]);
    }

    std::vector<std::optional<std::string>> digests(whole.size());
    forEachIndex(whole.size(), workers,
                 [&](std::size_t i) { digests[i] = contentSignature(whole[i]->path); });

    std::unordered_map<std::string, std::string> result;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (digests[i])
            result.emplace(whole[i]->path, std::move(*digests[i]));
    }
    return result;
}

bool sameContent(const std::string& kept, const std::string& candidate) {
    if (kept == candidate)
        return false;
    auto first = RegularFile::open(kept);
    // Stays empty when the kept file cannot be opened, so the one test of second below covers both
    // files.
    auto second = first ? RegularFile::open(candidate) : std::nullopt;
    if (!second || first->isSameObject(*second) || first->byteSize() != second->byteSize())
        return false;

    // One byte more than the size, so a file that grew since it was measured shows as a difference.
    const std::size_t blockSize =
        std::size_t(std::min<std::int64_t>(first->byteSize() + 1, std::int64_t(FileDigest::readBlockSize)));
    std::vector<unsigned char> a(blockSize), b(blockSize);
    for (;;) {
        const auto countA = first->readUpTo(a.data(), blockSize);
        const auto countB = second->readUpTo(b.data(), blockSize);
        if (!countA || !countB || *countA != *countB || std::memcmp(a.data(), b.data(), *countA) != 0)
            return false;
        // A short block means that both files have ended. For 10 bytes the block is 11, and one
        // read of 10 settles it; files of exactly readBlockSize bytes need another round, which
        // reads 0.
        if (*countA < blockSize)
            return true;
    }
}

bool hasOtherNames(const std::string& path) {
    struct stat info {};
    // lstat counts the names of a link itself, not those of its target; a failed call gives false.
    return ::lstat(path.c_str(), &info) == 0 && info.st_nlink > 1;
}

} // namespace veltrip::DuplicateFiles
