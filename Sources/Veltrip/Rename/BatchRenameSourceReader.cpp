#include "Veltrip/Rename/BatchRenameSourceReader.h"

#include "VeltripCore/Rename/ExifDate.h"

#include "VeltripDesktop/ExifCaptureDate.h"

#include "VeltripPlatform/VolumeNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <thread>
#include <unordered_map>

namespace veltrip::BatchRenameSourceReader {

namespace {

// Below this many items a thread costs more than it saves.
constexpr std::size_t itemsPerThread = 64;

std::optional<std::string> modificationDay(const struct stat& info) {
    std::tm local{};
    if (::localtime_r(&info.st_mtim.tv_sec, &local) == nullptr)
        return std::nullopt;
    char text[16];
    if (std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0)
        return std::nullopt;
    return std::string(text);
}

// Existence and kind, and the day when a source for it is given.
BatchRename::Source readItem(const std::string& path, std::optional<DaySource> daySource) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return BatchRename::Source(path, false, false, std::nullopt);
    // A link to a folder counts as a folder, as the file manager shows it.
    struct stat target = info;
    if (S_ISLNK(info.st_mode))
        ::stat(path.c_str(), &target);
    const bool isDirectory = S_ISDIR(target.st_mode);
    std::optional<std::string> day;
    if (!isDirectory && daySource == DaySource::photoTaken && S_ISREG(target.st_mode))
        day = ExifDate::dayToken(ExifCaptureDate::read(path));
    if (!day && daySource)
        day = modificationDay(info);
    return BatchRename::Source(path, true, isDirectory, day);
}

// The folder part of a source's path ("/" for an item at the top).
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// What each source's volume does with names, asked once per folder. Where the file system does not
// say whether it ignores letter case, the items themselves are asked; where they cannot tell either,
// case is taken as ignored, which only ever blocks more.
void readFolderFacts(std::vector<BatchRename::Source>& sources) {
    struct Facts {
        VolumeNames::LetterCase letterCase;
        std::size_t nameMax;
    };
    std::unordered_map<std::string, Facts> folders;
    for (const auto& source : sources) {
        const std::string folder = folderOf(source.path);
        auto [facts, added] = folders.try_emplace(folder, Facts{VolumeNames::LetterCase::unknown, 0});
        if (added)
            facts->second = {VolumeNames::letterCase(folder), VolumeNames::nameMax(folder)};
        if (facts->second.letterCase == VolumeNames::LetterCase::unknown && source.exists)
            facts->second.letterCase = VolumeNames::letterCaseSeenBy(source.path);
    }
    for (auto& source : sources) {
        const Facts& facts = folders.at(folderOf(source.path));
        source.folderIgnoresCase = facts.letterCase != VolumeNames::LetterCase::respected;
        source.folderNameMax = facts.nameMax;
    }
}

} // namespace

std::vector<BatchRename::Source> read(const std::vector<std::string>& paths, DaySource daySource) {
    std::vector<std::optional<BatchRename::Source>> found(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t index = next++; index < paths.size(); index = next++)
            found[index] = readItem(paths[index], daySource);
    };
    const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()),
                                                      paths.size() / itemsPerThread + 1);
    std::vector<std::jthread> workers;
    for (std::size_t i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    workers.clear();

    std::vector<BatchRename::Source> sources;
    sources.reserve(paths.size());
    for (auto& source : found)
        sources.push_back(std::move(*source));
    readFolderFacts(sources);
    return sources;
}

BatchRename::Source readWithoutDay(const std::string& path) {
    std::vector<BatchRename::Source> sources{readItem(path, std::nullopt)};
    readFolderFacts(sources);
    return sources.front();
}

} // namespace veltrip::BatchRenameSourceReader
