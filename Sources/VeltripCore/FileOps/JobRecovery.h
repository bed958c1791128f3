#pragma once

#include "VeltripCore/FileOps/FileOps.h"
#include "VeltripCore/FileOps/JobRecord.h"
#include "VeltripCore/History/ActivityHistory.h"

#include "VeltripPlatform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the next start makes of a job record left behind: which items the disk shows done, the
// history entry that says so (done items completed, the rest cancelled, so Undo and Retry work on
// them), and the job's temporary items removed. It never carries the job on.
namespace veltrip::JobRecovery {

struct Disk {
    std::function<bool(const std::string& path)> exists;
    // Whether `copy` stands complete as a copy of `source`: the same content size and modification
    // time (a copy gets the original's; a copy is put under its final name only when complete).
    std::function<bool(const std::string& source, const std::string& copy)> isCompleteCopy;
    // For the originals found in the Trash, trashed at `since` or later: where each lies now; and the
    // Trash's records of names claimed for them whose item never arrived.
    struct Trashed {
        std::map<std::string, std::string> trashedPaths;
        std::map<std::string, std::vector<std::string>> orphanInfoFiles;
    };
    std::function<Trashed(const std::vector<std::string>& originals, Date since)> trashed;
    // Removes the entries of a folder whose names `isNamed` takes, never through a link; what each
    // held (FileSystem::removeNamed).
    std::function<std::vector<FileSystem::Removal>(const std::string& folder,
                                                   const std::function<bool(std::string_view)>& isNamed)>
        removeNamed;
    std::function<std::optional<std::int64_t>(const std::string& path)> byteSize;
    std::function<FileOpExecutor::FileOps::Failure(const std::string& path)> remove;

    static Disk real();
};

struct Result {
    // None for a job that records no history, or one that had settled nothing.
    std::optional<ActivityHistory::Entry> entry;
    int done = 0;
    int notDone = 0;
    int removedItems = 0;
    std::int64_t reclaimedBytes = 0;
    std::vector<std::string> notRemoved;
    // The one line that says what was found.
    std::string logLine;
};

// Whether the job's own history entry is already written: a job cut off after writing it and before
// its record went. That entry knows more than the disk shows (failures and their texts, choices, how
// Undo treats links) and stays as it is; only the job's temporary items go.
enum class History { notWritten, written };

// Takes the record over: a record of a million items lends its texts to the entry instead of being
// copied beside it.
Result recover(JobRecord record, const Disk& disk, Date now, History history = History::notWritten);

} // namespace veltrip::JobRecovery
