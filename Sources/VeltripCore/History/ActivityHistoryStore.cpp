#include "VeltripCore/History/ActivityHistoryStore.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/JsonCoding.h"

#include "VeltripPlatform/FileLock.h"
#include "VeltripPlatform/FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {

namespace {

using ActivityHistory::Entry;

struct StoredHistory {
    enum class State { missing, decoded, unreadable };
    State state = State::missing;
    std::vector<Entry> entries;
};

// Whole file, or none with errno set.
std::optional<std::string> readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return bytes;
}

StoredHistory readStored(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        return {absent ? StoredHistory::State::missing : StoredHistory::State::unreadable, {}};
    }
    auto entries = JsonCoding::decode(*bytes, [](const JsonCoding::json& document) {
        if (!document.is_array())
            throw JsonCoding::DecodeError("history is not a list");
        std::vector<Entry> decoded;
        decoded.reserve(document.size());
        for (const auto& value : document)
            decoded.push_back(ActivityHistory::entryFromJSON(value));
        return decoded;
    });
    if (!entries)
        return {StoredHistory::State::unreadable, {}};
    return {StoredHistory::State::decoded, std::move(*entries)};
}

std::string utcStamp() {
    const std::time_t seconds = static_cast<std::time_t>(std::floor(Date::now().unixSeconds()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Never lets one set-aside file replace another: two in the same second get numbered names.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace flag: only this process writes here, so a check first
    // is enough.
    if (pathExists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// A history the app cannot read may still be one the user wants back: keep it beside the new one.
bool setAside(const std::string& path) {
    const std::string base = path + ".unreadable-" + utcStamp();
    for (int number = 1;; ++number) {
        const std::string target = number == 1 ? base : base + "-" + std::to_string(number);
        if (renameWithoutReplacing(path, target)) {
            VTLog::write("activity: history file unreadable, set aside as \"" + target +
                         "\"; starting a fresh history");
            return true;
        }
        if (errno != EEXIST) {
            VTLog::write("activity: history file unreadable and could not be set aside (" +
                         std::string(std::strerror(errno)) + "); left as it is, nothing recorded");
            return false;
        }
    }
}

void writeEntries(const std::string& path, const std::vector<Entry>& entries) {
    const auto count = std::min(entries.size(), ActivityHistory::maxEntries);
    JsonCoding::json document = JsonCoding::json::array();
    for (std::size_t i = 0; i < count; ++i)
        document.push_back(ActivityHistory::toJSON(entries[i]));
    std::string bytes;
    try {
        bytes = document.dump();
    } catch (const std::exception&) {
        return; // a text that is not UTF-8 cannot be stored; the file keeps its last good state
    }
    // The history is a convenience: a failed write is not reported, and the file keeps its last state.
    std::ignore = FileWrite::makeFolders(std::filesystem::path(path).parent_path().string(), 0700);
    std::ignore = FileWrite::atomically(path, bytes, 0600);
}

// Writes unless an unreadable file stands in the way and cannot be moved out of it.
void writeOverStored(const std::string& path, StoredHistory::State state, const std::vector<Entry>& entries) {
    if (state == StoredHistory::State::unreadable && !setAside(path))
        return;
    writeEntries(path, entries);
}

// The lock file lives beside the history, in a folder made for it.
FileLock lockFile(const std::string& path) {
    // Without the folder the lock cannot be taken, and the write after it reports that.
    std::ignore = FileWrite::makeFolders(std::filesystem::path(path).parent_path().string(), 0700);
    return FileLock(path);
}

} // namespace

ActivityHistoryStore::ActivityHistoryStore(std::string path) : path_(std::move(path)) {}

std::string ActivityHistoryStore::defaultPath() {
    return SharedPaths::appSupportDir() + "/activity-history.json";
}

std::vector<Entry> ActivityHistoryStore::load() {
    std::lock_guard guard(lock_);
    auto entries = readStored(path_).entries;
    if (entries.size() > ActivityHistory::maxEntries)
        entries.resize(ActivityHistory::maxEntries);
    return entries;
}

void ActivityHistoryStore::save(const std::vector<Entry>& entries) {
    std::lock_guard guard(lock_);
    const auto fileLock = lockFile(path_);
    writeOverStored(path_, readStored(path_).state, entries);
}

std::vector<Entry> ActivityHistoryStore::record(const Entry& entry) {
    std::lock_guard guard(lock_);
    // Another store on the same file, in this process or another, reads and writes it too: without
    // the file's own lock, one of two records made at once would be lost.
    const auto fileLock = lockFile(path_);
    const auto stored = readStored(path_);
    auto merged = ActivityHistory::recording(entry, stored.entries, ActivityHistory::maxEntries);
    writeOverStored(path_, stored.state, merged);
    return merged;
}

} // namespace veltrip
