#pragma once

#include "VeltripCore/FileOps/ConflictResolution.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/FileOps/FileOpKind.h"
#include "VeltripCore/FileOps/FileOpReport.h"
#include "VeltripCore/Foundation/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip {

// What a file job set out to do, kept on disk from before it first touches a file until its history
// entry is written. A job cut short where no handler runs (kill -9, a crash, power loss) leaves it
// behind, and the next start works out from it and the disk what was done (JobRecovery).
struct JobRecord {
    // How a done item is told from one not done, and so which history entry the next start writes:
    // none writes no entry; output: a file the job made (written in place only when complete).
    enum class Check { none, move, copy, trash, output };

    struct Item {
        std::string source;
        std::optional<std::string> destination; // where it goes; none until the job has planned it
        // What was settled before anything was touched (a conflict the user skipped).
        std::optional<FileOpExecutor::FileOpReport::Outcome> outcome;
        std::optional<ConflictResolution> conflictChoice;

        bool operator==(const Item&) const = default;
    };

    // The entries of `folder` named as the job names its temporary items under `prefix` (one of the
    // kinds of TemporaryNames, tagged with the job's id) are the job's temporary items, and nothing
    // else is.
    struct Scratch {
        std::string folder;
        std::string prefix;

        // Whether an entry of the folder is one of these items: exactly of the form the job makes.
        bool names(std::string_view entryName) const;

        bool operator==(const Scratch&) const = default;
    };

    std::string id;  // also the tag of the job's temporary names and the id of its history entry
    std::string job; // the job's kind word: "move", "trash", "tidy", "compress", …
    // The menu command the job came from: once the record is on the disk, the command leaves the
    // queue, and the next start knows it as started.
    std::optional<std::string> command;
    Date startedAt;
    Check check = Check::none;
    std::string destination; // the history entry's folder
    std::vector<Item> items;
    // Folders the job makes for its items that were not there when it began.
    std::vector<std::string> createdFolders;
    std::vector<Scratch> scratch;

    // A record for a job that begins now, under a new id.
    static JobRecord begun(std::string job, Check check, std::string destination,
                           Date startedAt = Date::now());
    static Check checkFor(FileOpKind kind);

    // Names `folder` as holding temporary items the job makes there under `prefix` (TemporaryNames),
    // once. Whether it was not named yet.
    bool addScratch(const std::string& folder, std::string_view prefix);
    // A move's or copy's plan: each planned item takes the place of the item of the same source, or
    // is added; a skipped one is settled as skipped. The folders its copies are filled in, and for a
    // move the folders its originals leave, are named as holding temporary items. Whether the record
    // changed: a job that put its items' destinations on the record before planning has nothing new
    // to write when the plan places each item there.
    bool addPlan(const std::vector<FileOp::PlannedOp>& plan, FileOpKind kind);

    std::optional<std::string> jsonData() const;
    // Read in place, the items one at a time, so that a record of a million items takes little more
    // than itself. A record that names as temporary items anything but hidden names of the exact form
    // its own job makes, in folders its job wrote to, or whose id is not of the form a job's id has,
    // does not read.
    static std::optional<JobRecord> fromJSONData(std::string bytes);

    bool operator==(const JobRecord&) const = default;
};

std::string_view toString(JobRecord::Check check);
template <> std::optional<JobRecord::Check> fromString<JobRecord::Check>(std::string_view text);

} // namespace veltrip
