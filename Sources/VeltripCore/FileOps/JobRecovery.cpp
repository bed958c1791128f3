/*
 * Settles an interrupted job from its record: `recover` judges each item against the disk, builds
 * a history entry from the outcomes, removes the job's temporary items and sums it up in one log
 * line. Judging comes before removal, because the Trash claims to delete are picked by the
 * outcomes, and the log line comes last, because it reports the counts of both. Files are looked
 * at and removed through the functions in `Disk`, which `Disk::real` binds to the platform. The
 * record's texts are moved into the entry on the way, so a judged item must be read from the entry
 * and no longer from the record.
 */
#include "VeltripCore/FileOps/JobRecovery.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/Trash.h"

#include <fmt/format.h>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace veltrip::JobRecovery {

namespace {

using Check = JobRecord::Check;
using Outcome = ActivityHistory::Outcome;

// DeletionDate has whole seconds of the local clock: an item trashed in the second the job began
// counts.
constexpr double trashDateSlack = 2.0;

// An output job is entered as a copy. `recover` builds no entry for Check::none, so its value here
// is never shown.
ActivityHistory::OperationKind entryKind(Check check) {
    switch (check) {
    case Check::move:
        return ActivityHistory::OperationKind::move;
    case Check::trash:
        return ActivityHistory::OperationKind::trash;
    case Check::none:
    case Check::copy:
    case Check::output:
        break;
    }
    return ActivityHistory::OperationKind::copy;
}

// What the disk shows of one item; a trashed item's place in the Trash, or the note of a copy kept,
// goes into `item`.
Outcome judgedOutcome(const JobRecord& record, const JobRecord::Item& planned, const Disk& disk,
                      const Disk::Trashed& trashed, ActivityHistory::Item& item) {
    // An outcome already in the record stands, whatever the disk shows now.
    if (planned.outcome)
        return *planned.outcome;
    // Settled before the test for a planned destination, because a trashed item's place comes from
    // `trashed`; one without a planned destination would otherwise count as cancelled.
    if (record.check == Check::trash) {
        // An item still at its source is cancelled even if the Trash also lists something from
        // that path.
        if (disk.exists(planned.source))
            return Outcome::cancelled;
        if (auto found = trashed.trashedPaths.find(planned.source); found != trashed.trashedPaths.end()) {
            item.destination = found->second;
            return Outcome::completed;
        }
        // Neither at its source nor in the Trash: `recover` counts this neither as done nor as not
        // done.
        return Outcome::missingSource;
    }
    // Not planned yet: the job never reached it.
    if (!planned.destination)
        return Outcome::cancelled;
    const std::string& destination = *planned.destination;
    switch (record.check) {
    case Check::move:
        // With the source gone, the destination decides between completed and missing; with the
        // source still there, the move is cancelled whatever stands at the destination.
        if (!disk.exists(planned.source) && disk.exists(destination))
            return Outcome::completed;
        if (!disk.exists(planned.source))
            return Outcome::missingSource;
        // Under replace, a matching item at the destination may be the one that stood there before
        // the job, so no note claims it as the copy.
        if (planned.conflictChoice != ConflictResolution::replace && disk.exists(destination) &&
            disk.isCompleteCopy(planned.source, destination)) {
            // A move across volumes cut off between putting the copy in place and taking the original.
            item.error = "The copy at the destination is complete; the original was kept";
        }
        return Outcome::cancelled;
    case Check::copy:
        // Existence alone does not prove a copy: another item may hold that name, or an older one
        // that was to be replaced.
        if (disk.exists(destination) && disk.isCompleteCopy(planned.source, destination))
            return Outcome::completed;
        return Outcome::cancelled;
    case Check::output:
        // An output is not compared with its source, so its existence decides.
        return disk.exists(destination) ? Outcome::completed : Outcome::cancelled;
    case Check::none:
    case Check::trash:
        break;
    }
    return Outcome::cancelled;
}

// The item as the disk shows it, its texts taken from the record's.
ActivityHistory::Item judged(const JobRecord& record, JobRecord::Item& planned, const Disk& disk,
                             const Disk::Trashed& trashed, std::size_t index) {
    // The position in the record makes the id unique within the job: the third item of record "r"
    // gets "r-2".
    ActivityHistory::Item item{fmt::format("{}-{}", record.id, index),
                               {},
                               std::nullopt,
                               Outcome::cancelled,
                               planned.conflictChoice,
                               std::nullopt};
    // Must run before the moves below, because it reads the planned source and destination.
    item.outcome = judgedOutcome(record, planned, disk, trashed, item);
    item.source = std::move(planned.source);
    // A place in the Trash set by `judgedOutcome` is kept; the planned destination fills in only
    // where there is none.
    if (!item.destination)
        item.destination = std::move(planned.destination);
    return item;
}

// The exact count beside the rounded one only where the two differ.
std::string reclaimedText(std::int64_t bytes) {
    const std::string human = ReferenceFormat::humanBytes(bytes);
    const std::string exact = fmt::format("{} bytes", bytes);
    return human == exact ? human : fmt::format("{} ({})", human, exact);
}

} // namespace

Disk Disk::real() {
    Disk disk;
    disk.exists = FileSystem::exists;
    disk.isCompleteCopy = [](const std::string& source, const std::string& copy) {
        struct stat original {};
        struct stat made {};
        // lstat looks at a link itself, so a copied link is compared as a link and not by what it
        // leads to. If either path cannot be read, the copy does not count as complete.
        if (::lstat(source.c_str(), &original) != 0 || ::lstat(copy.c_str(), &made) != 0)
            return false;
        if ((original.st_mode & S_IFMT) != (made.st_mode & S_IFMT) ||
            original.st_mtim.tv_sec != made.st_mtim.tv_sec ||
            original.st_mtim.tv_nsec != made.st_mtim.tv_nsec)
            return false;
        return FileSystem::byteSize(source) == FileSystem::byteSize(copy);
    };
    disk.trashed = [](const std::vector<std::string>& originals, Date since) {
        // The conversion drops the fraction: a start at 1000.7 less the slack is 998.7 and
        // searches from 998, so an item dated 1000 is found.
        auto found = Trash::find(originals, std::time_t(since.unixSeconds() - trashDateSlack));
        return Trashed{std::move(found.trashedPaths), std::move(found.orphanInfoFiles)};
    };
    disk.removeNamed = FileSystem::removeNamed;
    disk.byteSize = FileSystem::byteSize;
    disk.remove = FileSystem::remove;
    return disk;
}

Result recover(JobRecord record, const Disk& disk, Date now, History history) {
    Result result;
    // Without judging, the counts stay 0, no entry is made and no Trash claims are gathered; the
    // scratch items below are still removed.
    const bool judge = record.check != Check::none && history == History::notWritten;
    Disk::Trashed trashed;
    if (judge && record.check == Check::trash) {
        // One lookup serves all items, and it has to come before the loop below, which moves the
        // sources out of the record.
        std::vector<std::string> all;
        for (const auto& item : record.items)
            all.push_back(item.source);
        trashed = disk.trashed(all, record.startedAt);
    }

    std::vector<std::string> leftovers;
    if (judge) {
        ActivityHistory::Entry entry{record.id,
                                     entryKind(record.check),
                                     Favorites::normalizePath(record.destination),
                                     record.startedAt,
                                     now,
                                     {}};
        entry.items.reserve(record.items.size());
        for (std::size_t index = 0; index < record.items.size(); ++index) {
            auto item = judged(record, record.items[index], disk, trashed, index);
            // Each comparison adds 0 or 1. Outcomes other than these two add to neither count, so
            // the two can sum to less than the number of items.
            result.done += item.outcome == Outcome::completed;
            result.notDone += item.outcome == Outcome::cancelled;
            // A name claimed in the Trash for an item that stayed where it was.
            if (record.check == Check::trash && item.outcome == Outcome::cancelled) {
                // Looked up by the item's source while `item` still holds it; it is moved into the
                // entry just below.
                if (auto orphans = trashed.orphanInfoFiles.find(item.source);
                    orphans != trashed.orphanInfoFiles.end())
                    leftovers.insert(leftovers.end(), orphans->second.begin(), orphans->second.end());
            }
            entry.items.push_back(std::move(item));
        }
        if (record.check == Check::trash) {
            // The first completed item with a known place names the Trash folder for the whole
            // entry. If there is none, the record's own destination stays.
            for (const auto& item : entry.items) {
                if (item.outcome == Outcome::completed && item.destination) {
                    entry.destination = Trash::folderHolding(*item.destination);
                    break;
                }
            }
        }
        for (const auto& folder : record.createdFolders) {
            // A folder the job never got to make, or one gone since, is left out of the entry.
            if (disk.exists(folder))
                entry.createdFolders.push_back(folder);
        }
        // Links the job moved were to be pointed anew only at its end, which it never reached: undo
        // moves them back as they are, which is where they were right.
        entry.keepsLinkTargets = false;
        if (!entry.items.empty())
            result.entry = std::move(entry);
    }

    // Runs whether or not the items were judged. A removal that fails is noted and the others go
    // on.
    for (const auto& named : record.scratch) {
        for (const auto& removal :
             disk.removeNamed(named.folder, [&named](std::string_view name) { return named.names(name); })) {
            if (removal.error) {
                result.notRemoved.push_back(removal.path + " (" + *removal.error + ")");
                continue;
            }
            ++result.removedItems;
            result.reclaimedBytes += removal.bytes;
        }
    }
    // An empty claim in the Trash is known only by its name, which items of one name share.
    std::sort(leftovers.begin(), leftovers.end());
    // `unique` drops only equal neighbours, hence the sort. Two cancelled items that share a claim
    // would otherwise have it removed twice.
    leftovers.erase(std::unique(leftovers.begin(), leftovers.end()), leftovers.end());
    for (const auto& path : leftovers) {
        // Measured first, because nothing is left to measure after the removal; an unknown size
        // adds 0 bytes.
        const auto size = disk.byteSize(path);
        if (auto failure = disk.remove(path)) {
            result.notRemoved.push_back(path + " (" + *failure + ")");
            continue;
        }
        ++result.removedItems;
        result.reclaimedBytes += size.value_or(0);
    }

    std::string line = fmt::format("recovery: the {} job {} was interrupted", record.job, record.id);
    if (history == History::written) {
        line += " after writing its history entry, which is kept as it is";
    } else if (record.check != Check::none) {
        // With five items, three completed, one cancelled and one missing, this reads "3 of 5
        // item(s) done, 1 not done".
        line += fmt::format(": {} of {} item(s) done, {} not done", result.done, record.items.size(),
                            result.notDone);
        line += result.entry ? "; recorded in the activity history" : "; nothing to record";
    }
    line += result.removedItems > 0 ? fmt::format("; removed {} temporary item(s), {} reclaimed",
                                                  result.removedItems, reclaimedText(result.reclaimedBytes))
                                    : std::string("; no temporary items left");
    for (const auto& path : result.notRemoved)
        line += "; could not remove " + path;
    result.logLine = std::move(line);
    return result;
}

} // namespace veltrip::JobRecovery
