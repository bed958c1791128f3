#pragma once

#include "VeltripCore/History/ActivityHistory.h"

#include <mutex>
#include <string>
#include <vector>

namespace veltrip {

// The activity history on disk: one JSON array, newest entry first, at most
// ActivityHistory::maxEntries, always written whole and atomically. Every operation reads the file
// afresh under one lock, so a window's load never meets a job's read-modify-write halfway.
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
    // Adds the entry and returns the history it meant to write, whether or not the write succeeded.
    std::vector<ActivityHistory::Entry> record(const ActivityHistory::Entry& entry);

private:
    std::string path_;
    std::mutex lock_;
};

} // namespace veltrip
