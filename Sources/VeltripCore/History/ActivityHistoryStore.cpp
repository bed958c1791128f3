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
    // The file the entries were read from.
    struct stat file {};
};

// Whole file and what it is, or none with errno set.
std::optional<std::string> readWholeFile(const std::string& path, struct stat& file) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    if (::fstat(fd, &file) == 0 && file.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(file.st_size));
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
    StoredHistory stored;
    auto bytes = readWholeFile(path, stored.file);
    if (!bytes) {
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        stored.state = absent ? StoredHistory::State::missing : StoredHistory::State::unreadable;
        return stored;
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
    if (!entries) {
        stored.state = StoredHistory::State::unreadable;
        return stored;
    }
    stored.state = StoredHistory::State::decoded;
    stored.entries = std::move(*entries);
    return stored;
}

// A replaced file is a new inode; one rewritten in place has new times.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Every text of an entry is UTF-8 by the time it is written: names that are not keep their bytes in
// an escape of their own (ActivityHistory::toJSON).
std::shared_ptr<const std::string> encode(const Entry& entry) {
    return std::make_shared<const std::string>(ActivityHistory::encoded(entry));
}

// The file is the JSON array of the entries' own texts, exactly as the array would be dumped whole.
// Written piece by piece: a full history is megabytes that need not be joined in memory first.
std::vector<std::string_view> arrayPieces(const std::vector<std::shared_ptr<const std::string>>& encoded) {
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * encoded.size() + 2);
    pieces.emplace_back("[");
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (i != 0)
            pieces.emplace_back(",");
        pieces.emplace_back(*encoded[i]);
    }
    pieces.emplace_back("]");
    return pieces;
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
// None when it is out of the way, else why it is not.
std::optional<std::string> setAside(const std::string& path) {
    const std::string base = path + ".unreadable-" + utcStamp();
    for (int number = 1;; ++number) {
        const std::string target = number == 1 ? base : base + "-" + std::to_string(number);
        if (renameWithoutReplacing(path, target)) {
            VTLog::write("activity: history file unreadable, set aside as \"" + target +
                         "\"; starting a fresh history");
            return std::nullopt;
        }
        if (errno != EEXIST) {
            const std::string reason = std::strerror(errno);
            VTLog::write("activity: history file unreadable and could not be set aside (" + reason +
                         "); left as it is, nothing recorded");
            return "the history file is unreadable and could not be set aside (" + reason + ")";
        }
    }
}

// None unless an unreadable file stands in the way and cannot be moved out of it.
std::optional<std::string> writeOverBlocked(const std::string& path, StoredHistory::State state) {
    if (state != StoredHistory::State::unreadable)
        return std::nullopt;
    return setAside(path);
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

// The history is a convenience: a failed write leaves the file in its last state and only says why.
std::optional<std::string> ActivityHistoryStore::write(SharedEntries entries, EncodedTexts encoded) {
    known_.reset();
    std::ignore = FileWrite::makeFolders(std::filesystem::path(path_).parent_path().string(), 0700);
    if (const auto written = FileWrite::atomically(path_, arrayPieces(encoded), 0600); !written.ok)
        return written.error;
    // Under the file's lock: nobody else has written since.
    struct stat file {};
    if (::stat(path_.c_str(), &file) == 0)
        known_ = Known{file, std::move(entries), std::move(encoded)};
    return std::nullopt;
}

std::vector<Entry> ActivityHistoryStore::load() {
    std::lock_guard guard(lock_);
    struct stat file {};
    if (known_ && ::stat(path_.c_str(), &file) == 0 && sameFile(file, known_->file)) {
        std::vector<Entry> entries;
        entries.reserve(known_->entries.size());
        for (const auto& entry : known_->entries)
            entries.push_back(*entry);
        return entries;
    }
    auto entries = readStored(path_).entries;
    if (entries.size() > ActivityHistory::maxEntries)
        entries.resize(ActivityHistory::maxEntries);
    return entries;
}

void ActivityHistoryStore::save(const std::vector<Entry>& entries) {
    std::lock_guard guard(lock_);
    const auto fileLock = lockFile(path_);
    if (writeOverBlocked(path_, readStored(path_).state)) {
        known_.reset();
        return;
    }
    SharedEntries kept;
    EncodedTexts encoded;
    for (std::size_t i = 0; i < std::min(entries.size(), ActivityHistory::maxEntries); ++i) {
        kept.push_back(std::make_shared<const Entry>(entries[i]));
        encoded.push_back(encode(entries[i]));
    }
    // Not reported, as the store's interface has it: nothing in the app saves a whole history.
    std::ignore = write(std::move(kept), std::move(encoded));
}

std::optional<std::string> ActivityHistoryStore::readIfChanged() {
    struct stat file {};
    if (known_ && ::stat(path_.c_str(), &file) == 0 && sameFile(file, known_->file))
        return std::nullopt;
    known_.reset();
    auto stored = readStored(path_);
    if (auto blocked = writeOverBlocked(path_, stored.state))
        return blocked;
    Known read{stored.file, {}, {}};
    for (auto& kept : stored.entries) {
        read.encoded.push_back(encode(kept));
        read.entries.push_back(std::make_shared<const Entry>(std::move(kept)));
    }
    known_ = std::move(read);
    return std::nullopt;
}

ActivityHistoryStore::Recorded ActivityHistoryStore::record(const Entry& entry) {
    return record(std::make_shared<const Entry>(entry));
}

ActivityHistoryStore::Recorded ActivityHistoryStore::record(std::shared_ptr<const Entry> shared) {
    const Entry& entry = *shared;
    std::lock_guard guard(lock_);
    // Another store on the same file, in this process or another, reads and writes it too: without
    // the file's own lock, one of two records made at once would be lost.
    const auto fileLock = lockFile(path_);
    if (auto blocked = readIfChanged())
        return {{std::move(shared)}, std::move(blocked)};
    auto merged = ActivityHistory::recording(shared, known_->entries, ActivityHistory::maxEntries);
    // The kept entries are in their stored order: their texts are reused as they are.
    EncodedTexts encoded;
    encoded.reserve(merged.size());
    encoded.push_back(encode(entry));
    for (std::size_t i = 1, next = 0; i < merged.size(); ++i, ++next) {
        while (known_->entries[next] != merged[i])
            ++next;
        encoded.push_back(known_->encoded[next]);
    }
    auto failure = write(merged, std::move(encoded));
    return {std::move(merged), std::move(failure)};
}

bool ActivityHistoryStore::markUndone(const std::string& id, Date when) {
    std::lock_guard guard(lock_);
    const auto fileLock = lockFile(path_);
    if (readIfChanged())
        return false;
    SharedEntries entries = known_->entries;
    EncodedTexts encoded = known_->encoded;
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&id](const auto& entry) { return entry->id == id; });
    if (found == entries.end())
        return false;
    Entry undone = **found;
    undone.undoneAt = when;
    const auto index = static_cast<std::size_t>(found - entries.begin());
    encoded[index] = encode(undone);
    *found = std::make_shared<const Entry>(std::move(undone));
    return !write(std::move(entries), std::move(encoded));
}

} // namespace veltrip
