#pragma once

#include "VeltripCore/History/ActivityHistory.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace veltrip {

// The activity history on disk: one JSON array, newest entry first, at most
// ActivityHistory::maxEntries, always written whole and atomically. Every operation works under one
// lock, so a window's load never meets a job's read-modify-write halfway. A full history is megabytes
// of JSON: the store keeps what it last read or wrote, each entry with its encoded text, and reads
// the file again only when the file is no longer the one it knows (another store or process wrote it).
//
// A file that is there but cannot be read or decoded is never written over: before the next write it
// is renamed aside to "<name>.unreadable-<UTC stamp>" (one log line) and a fresh history starts.
class ActivityHistoryStore {
public:
    // Touches no file.
    explicit ActivityHistoryStore(std::string path);

    // "activity-history.json" in the app's support folder.
    static std::string defaultPath();

    const std::string& path() const { return path_; }

    // Empty when the file is missing, unreadable or undecodable.
    std::vector<ActivityHistory::Entry> load();
    // Replaces the history with the first maxEntries of `entries`. Failures are not reported.
    void save(const std::vector<ActivityHistory::Entry>& entries);
    // The entries of a history, each shared by the lists that hold it.
    using SharedEntries = std::vector<std::shared_ptr<const ActivityHistory::Entry>>;

    // The history a record meant to write, and why the file does not hold it (none when it does).
    struct Recorded {
        SharedEntries entries;
        std::optional<std::string> failure;
    };
    // Adds the entry; the history comes back whether or not the write succeeded. The store keeps the
    // same entries while the file is still the one it wrote.
    Recorded record(const ActivityHistory::Entry& entry);
    // The same for an entry already shared, which is kept as it is instead of copied.
    Recorded record(std::shared_ptr<const ActivityHistory::Entry> entry);
    // Marks the entry with `id` as undone at `when`, in place; false when it is no longer in the
    // history or the file could not be written.
    bool markUndone(const std::string& id, Date when);

private:
    // What the file holds, as last read or written here, and the file it was found in.
    // Each entry's text is shared by every history that keeps the entry, so a record copies none.
    using EncodedTexts = std::vector<std::shared_ptr<const std::string>>;
    struct Known {
        struct stat file {};
        SharedEntries entries;
        EncodedTexts encoded;
    };

    // Brings `known_` up to what the file holds, under both locks; why the file may not be written
    // over when it cannot be read.
    std::optional<std::string> readIfChanged();
    // Writes `entries` with their encoded texts and remembers them when the write succeeds; else why
    // it failed.
    std::optional<std::string> write(SharedEntries entries, EncodedTexts encoded);

    std::string path_;
    std::mutex lock_;
    std::optional<Known> known_;
};

} // namespace veltrip
