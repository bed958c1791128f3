#pragma once

#include "VeltripCore/History/ActivityHistory.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// The activity history on disk, newest entry first, at most ActivityHistory::maxEntries. A job of a
// hundred thousand items is tens of megabytes of JSON, and the history keeps a hundred jobs, so the
// list and the items are kept apart: the list is one small index file ("activity-history.json",
// every entry without its items, with their counts and the name of their file), and each entry's
// items go, with the rest of the entry, into a file of their own in the folder beside it
// ("activity-history-items"), written once under a new name and never rewritten. Recording a job
// writes its own file, then the index; it reads and encodes no other entry's items. Both writes
// are atomic and in that order, so a reader never meets half a file nor an index naming a file not
// yet written; a file the index no longer names (an entry that fell off the end, or a record cut off
// between the two writes) is removed by the next write. The store keeps nothing between calls.
//
// A history written whole into the one file, as before, is read as it is and written anew in this
// form at its first use. A file that is there but cannot be read or decoded is never written over:
// before the next write it is renamed aside to "<name>.unreadable-<UTC stamp>" (one log line), and
// so is an entry's items file that cannot be decoded when it is read.
class ActivityHistoryStore {
public:
    // Touches no file.
    explicit ActivityHistoryStore(std::string path);

    // "activity-history.json" in the app's support folder.
    static std::string defaultPath();

    const std::string& path() const { return path_; }

    // One entry as the index lists it.
    struct Listed {
        ActivityHistory::Entry entry; // without its items, which stay in their own file
        ActivityHistory::Counts counts;
        std::string itemsFile; // its name in the items folder

        bool operator==(const Listed&) const = default;
    };
    using Listing = std::vector<Listed>;

    // The entries without their items. Empty when the file is missing, unreadable or undecodable.
    Listing list();
    // A listed entry with its items, read from their file; none when the file is gone (the entry
    // fell off since) or cannot be decoded (then it is set aside).
    std::shared_ptr<const ActivityHistory::Entry> entry(const Listed& listed);
    // Every entry with its items; an entry whose items cannot be read is left out.
    std::vector<ActivityHistory::Entry> load();
    // Replaces the history with the first maxEntries of `entries`. Failures are not reported.
    void save(const std::vector<ActivityHistory::Entry>& entries);

    // The history a record meant to write, and why the file does not hold it (none when it does).
    struct Recorded {
        Listing entries;
        std::optional<std::string> failure;
    };
    // Adds the entry; the history comes back whether or not the write succeeded.
    Recorded record(const ActivityHistory::Entry& entry);
    // Marks the entry with `id` as undone at `when`. The mark lives in the index, which rewrites no
    // items file; false when the entry is no longer in the history or the index could not be written.
    bool markUndone(const std::string& id, Date when);

private:
    std::string itemsFolder() const;

    std::string path_;
    std::mutex lock_;
};

// For ActivityHistory::recording, which merges listings as it merges entries.
inline const std::string& idOf(const ActivityHistoryStore::Listed& listed) {
    return listed.entry.id;
}

} // namespace veltrip
