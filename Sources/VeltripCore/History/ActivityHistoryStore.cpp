#include "VeltripCore/History/ActivityHistoryStore.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Uuid.h"

#include "VeltripPlatform/FileLock.h"
#include "VeltripPlatform/FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {

namespace {

using ActivityHistory::Entry;
using Listed = ActivityHistoryStore::Listed;
using Listing = ActivityHistoryStore::Listing;

struct StoredHistory {
    // `whole`: the history as it was written before, every entry with its items in the one file.
    enum class State { missing, listed, whole, unreadable };
    State state = State::missing;
    Listing listing;
    // The entries of a whole file, in the listing's order; their listings name no items file yet.
    std::vector<Entry> whole;
};

// Whole file, or none with errno set.
std::optional<std::string> readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    struct stat file {};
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

Listed listedOf(const Entry& entry, std::string itemsFile) {
    return Listed{ActivityHistory::withoutItems(entry), entry.counts(), std::move(itemsFile)};
}

// The index names files in its own folder only.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// An index entry: the entry's own JSON form without "items", with "counts" and "itemsFile".
nlohmann::json toJSON(const Listed& listed) {
    auto object = ActivityHistory::toJSON(listed.entry);
    object.erase("items");
    object["counts"] = {{"completed", listed.counts.completed},
                        {"failed", listed.counts.failed},
                        {"skipped", listed.counts.skipped},
                        {"cancelled", listed.counts.cancelled}};
    object["itemsFile"] = listed.itemsFile;
    return object;
}

Listed listedFromJSON(nlohmann::json object) {
    using namespace JsonCoding;
    const auto& counts = required(object, "counts");
    Listed listed{{},
                  {requiredValue<int>(counts, "completed"), requiredValue<int>(counts, "failed"),
                   requiredValue<int>(counts, "skipped"), requiredValue<int>(counts, "cancelled")},
                  requiredValue<std::string>(object, "itemsFile")};
    if (!isPlainName(listed.itemsFile))
        throw DecodeError("itemsFile is not a name");
    object["items"] = nlohmann::json::array();
    listed.entry = ActivityHistory::entryFromJSON(object);
    return listed;
}

std::string indexText(const Listing& listing) {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& listed : listing)
        entries.push_back(toJSON(listed));
    return nlohmann::json{{"entries", std::move(entries)}}.dump();
}

StoredHistory readStored(const std::string& path) {
    StoredHistory stored;
    auto bytes = readWholeFile(path);
    if (!bytes) {
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        stored.state = absent ? StoredHistory::State::missing : StoredHistory::State::unreadable;
        return stored;
    }
    auto decoded = JsonCoding::decode(*bytes, [](const JsonCoding::json& document) {
        StoredHistory read;
        if (document.is_array()) {
            read.state = StoredHistory::State::whole;
            for (const auto& value : document) {
                if (read.whole.size() == ActivityHistory::maxEntries)
                    break;
                read.whole.push_back(ActivityHistory::entryFromJSON(value));
                read.listing.push_back(listedOf(read.whole.back(), {}));
            }
            return read;
        }
        const auto& entries = JsonCoding::required(document, "entries");
        if (!entries.is_array())
            throw JsonCoding::DecodeError("entries is not a list");
        read.state = StoredHistory::State::listed;
        for (const auto& value : entries) {
            if (read.listing.size() == ActivityHistory::maxEntries)
                break;
            read.listing.push_back(listedFromJSON(value));
        }
        return read;
    });
    if (!decoded) {
        stored.state = StoredHistory::State::unreadable;
        return stored;
    }
    return std::move(*decoded);
}

std::string utcStamp() {
    const std::time_t seconds = static_cast<std::time_t>(std::floor(Date::now().unixSeconds()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

constexpr std::string_view setAsideMark = ".unreadable-";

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
// `what` names it in the log, and `after` says what follows. None when it is out of the way, else
// why it is not.
std::optional<std::string> setAside(const std::string& path, std::string_view what, std::string_view after) {
    const std::string base = path + std::string(setAsideMark) + utcStamp();
    for (int number = 1;; ++number) {
        const std::string target = number == 1 ? base : base + "-" + std::to_string(number);
        if (renameWithoutReplacing(path, target)) {
            VTLog::write("activity: " + std::string(what) + " unreadable, set aside as \"" + target + "\"; " +
                         std::string(after));
            return std::nullopt;
        }
        if (errno != EEXIST) {
            const std::string reason = std::strerror(errno);
            VTLog::write("activity: " + std::string(what) + " unreadable and could not be set aside (" +
                         reason + "); left as it is");
            return "the " + std::string(what) + " is unreadable and could not be set aside (" + reason + ")";
        }
    }
}

// The lock file lives beside the history, in a folder made for it.
FileLock lockFile(const std::string& path) {
    // Without the folder the lock cannot be taken, and the write after it reports that.
    std::ignore = FileWrite::makeFolders(std::filesystem::path(path).parent_path().string(), 0700);
    return FileLock(path);
}

// The entry's items in a file of their own, under a name never used before: no reader can meet it
// half written or rewritten. Its name, or why it could not be written.
struct ItemsWrite {
    std::string name;
    std::optional<std::string> failure;
};

ItemsWrite writeItems(const std::string& folder, const Entry& entry) {
    if (const auto made = FileWrite::makeFolders(folder, 0700); !made.ok)
        return {{}, made.error};
    std::string name = Uuid::make() + ".json";
    if (const auto written =
            FileWrite::atomically(folder + "/" + name, ActivityHistory::encoded(entry), 0600);
        !written.ok)
        return {{}, written.error};
    return {std::move(name), std::nullopt};
}

// Every file in the folder that the listing does not name: entries that fell off the end or were
// replaced, records cut off before their index was written, and the temporary files of writes cut
// off halfway. Only called under the file lock, so no write is under way. Set-aside files stay.
void removeUnlisted(const std::string& folder, const Listing& listing) {
    std::set<std::string> named;
    for (const auto& listed : listing)
        named.insert(listed.itemsFile);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> unlisted;
    while (const dirent* found = ::readdir(dir)) {
        const std::string name = found->d_name;
        if (name == "." || name == ".." || named.contains(name) ||
            name.find(setAsideMark) != std::string::npos)
            continue;
        unlisted.push_back(name);
    }
    ::closedir(dir);
    for (const auto& name : unlisted)
        ::unlink((folder + "/" + name).c_str());
}

// Writes the index of `listing`, whose items files are in place, and removes the files it no
// longer names. None when the index took it, else why not.
std::optional<std::string> writeIndex(const std::string& path, const std::string& folder,
                                      const Listing& listing) {
    if (const auto made = FileWrite::makeFolders(std::filesystem::path(path).parent_path().string(), 0700);
        !made.ok)
        return made.error;
    if (const auto written = FileWrite::atomically(path, indexText(listing), 0600); !written.ok)
        return written.error;
    removeUnlisted(folder, listing);
    return std::nullopt;
}

// Gives a whole file's entries files of their own and writes the index over it. On failure the
// whole file stays as it was. Only called under the file lock.
std::optional<std::string> splitWhole(const std::string& path, const std::string& folder,
                                      StoredHistory& stored) {
    for (std::size_t i = 0; i < stored.whole.size(); ++i) {
        auto written = writeItems(folder, stored.whole[i]);
        if (written.failure)
            return written.failure; // the files written so far are unlisted: the next write removes them
        stored.listing[i].itemsFile = std::move(written.name);
    }
    if (auto failure = writeIndex(path, folder, stored.listing))
        return failure;
    stored.state = StoredHistory::State::listed;
    stored.whole.clear();
    return std::nullopt;
}

// The entry's items, or none (with the file set aside when it is there but undecodable).
std::shared_ptr<const Entry> readItems(const std::string& path, const std::string& folder,
                                       const Listed& listed) {
    if (!isPlainName(listed.itemsFile))
        return nullptr;
    const std::string file = folder + "/" + listed.itemsFile;
    const auto bytes = readWholeFile(file);
    if (!bytes)
        return nullptr;
    auto decoded = JsonCoding::decode(
        *bytes, [](const JsonCoding::json& document) { return ActivityHistory::entryFromJSON(document); });
    if (decoded && decoded->id == listed.entry.id) {
        // Written once, the items file never learns of a later undo: the index holds that mark.
        decoded->undoneAt = listed.entry.undoneAt;
        return std::make_shared<const Entry>(std::move(*decoded));
    }
    const auto fileLock = lockFile(path);
    std::ignore = setAside(file, "history items file", "its entry shows without items");
    return nullptr;
}

} // namespace

ActivityHistoryStore::ActivityHistoryStore(std::string path) : path_(std::move(path)) {}

std::string ActivityHistoryStore::defaultPath() {
    return SharedPaths::appSupportDir() + "/activity-history.json";
}

std::string ActivityHistoryStore::itemsFolder() const {
    return (std::filesystem::path(path_).parent_path() / std::filesystem::path(path_).stem()).string() +
           "-items";
}

ActivityHistoryStore::Listing ActivityHistoryStore::list() {
    std::lock_guard guard(lock_);
    auto stored = readStored(path_);
    if (stored.state == StoredHistory::State::whole) {
        const auto fileLock = lockFile(path_);
        stored = readStored(path_);
        if (stored.state == StoredHistory::State::whole)
            std::ignore = splitWhole(path_, itemsFolder(), stored);
    }
    return std::move(stored.listing);
}

std::shared_ptr<const Entry> ActivityHistoryStore::entry(const Listed& listed) {
    std::lock_guard guard(lock_);
    return readItems(path_, itemsFolder(), listed);
}

std::vector<Entry> ActivityHistoryStore::load() {
    std::lock_guard guard(lock_);
    auto stored = readStored(path_);
    if (stored.state == StoredHistory::State::whole) {
        const auto fileLock = lockFile(path_);
        stored = readStored(path_);
        if (stored.state == StoredHistory::State::whole && splitWhole(path_, itemsFolder(), stored))
            return std::move(stored.whole);
    }
    std::vector<Entry> entries;
    for (const auto& listed : stored.listing) {
        if (auto read = readItems(path_, itemsFolder(), listed))
            entries.push_back(*read);
    }
    return entries;
}

void ActivityHistoryStore::save(const std::vector<Entry>& entries) {
    std::lock_guard guard(lock_);
    const auto fileLock = lockFile(path_);
    if (readStored(path_).state == StoredHistory::State::unreadable &&
        setAside(path_, "history file", "starting a fresh history"))
        return;
    Listing listing;
    for (std::size_t i = 0; i < std::min(entries.size(), ActivityHistory::maxEntries); ++i) {
        auto written = writeItems(itemsFolder(), entries[i]);
        if (written.failure)
            return; // not reported, as the store's interface has it: nothing in the app saves a history
        listing.push_back(listedOf(entries[i], std::move(written.name)));
    }
    std::ignore = writeIndex(path_, itemsFolder(), listing);
}

ActivityHistoryStore::Recorded ActivityHistoryStore::record(const Entry& entry) {
    std::lock_guard guard(lock_);
    // Another store on the same files, in this process or another, reads and writes them too:
    // without the file's own lock, one of two records made at once would be lost.
    const auto fileLock = lockFile(path_);
    auto stored = readStored(path_);
    Listed listed = listedOf(entry, {});
    if (stored.state == StoredHistory::State::unreadable) {
        if (auto blocked = setAside(path_, "history file", "starting a fresh history"))
            return {{std::move(listed)}, std::move(blocked)};
        stored = {};
    }
    if (stored.state == StoredHistory::State::whole) {
        if (auto failure = splitWhole(path_, itemsFolder(), stored))
            return {ActivityHistory::recording(listed, stored.listing, ActivityHistory::maxEntries),
                    std::move(failure)};
    }
    // The history is a convenience: a failed write leaves the files in their last state and only
    // says why.
    auto written = writeItems(itemsFolder(), entry);
    listed.itemsFile = written.name;
    auto merged = ActivityHistory::recording(listed, stored.listing, ActivityHistory::maxEntries);
    if (written.failure)
        return {std::move(merged), std::move(written.failure)};
    if (auto failure = writeIndex(path_, itemsFolder(), merged)) {
        ::unlink((itemsFolder() + "/" + written.name).c_str());
        return {std::move(merged), std::move(failure)};
    }
    return {std::move(merged), std::nullopt};
}

bool ActivityHistoryStore::markUndone(const std::string& id, Date when) {
    std::lock_guard guard(lock_);
    const auto fileLock = lockFile(path_);
    auto stored = readStored(path_);
    if (stored.state == StoredHistory::State::unreadable)
        return false;
    if (stored.state == StoredHistory::State::whole && splitWhole(path_, itemsFolder(), stored))
        return false;
    const auto found = std::find_if(stored.listing.begin(), stored.listing.end(),
                                    [&id](const Listed& listed) { return listed.entry.id == id; });
    if (found == stored.listing.end())
        return false;
    found->entry.undoneAt = when;
    return !writeIndex(path_, itemsFolder(), stored.listing);
}

} // namespace veltrip
