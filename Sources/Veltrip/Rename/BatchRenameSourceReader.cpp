#include "Veltrip/Rename/BatchRenameSourceReader.h"

#include "VeltripCore/Rename/ExifDate.h"

#include "VeltripDesktop/ExifCaptureDate.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <thread>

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

BatchRename::Source readOne(const std::string& path, DaySource daySource) {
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
    if (!day)
        day = modificationDay(info);
    return BatchRename::Source(path, true, isDirectory, day);
}

} // namespace

std::vector<BatchRename::Source> read(const std::vector<std::string>& paths, DaySource daySource) {
    std::vector<std::optional<BatchRename::Source>> found(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t index = next++; index < paths.size(); index = next++)
            found[index] = readOne(paths[index], daySource);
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
    return sources;
}

BatchRename::Source readWithoutDay(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return BatchRename::Source(path, false, false, std::nullopt);
    struct stat target = info;
    if (S_ISLNK(info.st_mode))
        ::stat(path.c_str(), &target);
    return BatchRename::Source(path, true, S_ISDIR(target.st_mode), std::nullopt);
}

} // namespace veltrip::BatchRenameSourceReader
