#include "VeltripCore/FileOps/JobRecovery.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using Outcome = ActivityHistory::Outcome;
using Check = JobRecord::Check;

// The disk as the next start finds it: what stands where, which copies are whole, what the Trash
// holds, and what gets removed.
struct Disk {
    std::map<std::string, std::int64_t> items; // path → bytes
    std::set<std::pair<std::string, std::string>> completeCopies;
    JobRecovery::Disk::Trashed trashed;
    std::optional<Date> trashedSince;
    std::vector<std::string> removed;
    std::set<std::string> stuck; // cannot be removed

    JobRecovery::Disk fake() {
        JobRecovery::Disk disk;
        disk.exists = [this](const std::string& path) { return items.contains(path); };
        disk.isCompleteCopy = [this](const std::string& source, const std::string& copy) {
            return completeCopies.contains({source, copy});
        };
        disk.trashed = [this](const std::vector<std::string>&, Date since) {
            trashedSince = since;
            return trashed;
        };
        disk.removeNamed = [this](const std::string& folder,
                                  const std::function<bool(std::string_view)>& isNamed) {
            std::vector<FileSystem::Removal> found;
            for (const auto& [path, size] : items) {
                const auto slash = path.rfind('/');
                if (path.substr(0, slash) == folder && isNamed(std::string_view(path).substr(slash + 1)))
                    found.push_back({path, size, std::nullopt});
            }
            for (auto& removal : found) {
                if (stuck.contains(removal.path)) {
                    removal.error = "Operation not permitted";
                    continue;
                }
                items.erase(removal.path);
                removed.push_back(removal.path);
            }
            return found;
        };
        disk.byteSize = [this](const std::string& path) -> std::optional<std::int64_t> {
            auto found = items.find(path);
            return found == items.end() ? std::nullopt : std::optional(found->second);
        };
        disk.remove = [this](const std::string& path) -> FileOpExecutor::FileOps::Failure {
            if (stuck.contains(path))
                return "Operation not permitted";
            items.erase(path);
            removed.push_back(path);
            return std::nullopt;
        };
        return disk;
    }
};

const std::string id = "5E1F0000-0000-4000-8000-00000000000A";

JobRecord record(Check check, std::vector<JobRecord::Item> items) {
    JobRecord made;
    made.id = id;
    made.job = std::string(toString(check));
    made.startedAt = Date{100};
    made.check = check;
    made.destination = "/to/";
    made.items = std::move(items);
    return made;
}

std::vector<Outcome> outcomes(const ActivityHistory::Entry& entry) {
    std::vector<Outcome> out;
    for (const auto& item : entry.items)
        out.push_back(item.outcome);
    return out;
}

// What the disk shows done is completed, what it shows not done is cancelled, so that Undo takes back
// exactly what happened and Retry offers the rest.
TEST(JobRecovery, AMoveIsDoneWhereTheItemLeftForItsDestination) {
    Disk disk;
    disk.items = {{"/to/a", 1}, {"/from/b", 1}, {"/from/c", 1}, {"/to/c", 1}, {"/to/d", 1}};
    disk.completeCopies = {{"/from/c", "/to/c"}};
    const auto result = JobRecovery::recover(
        record(Check::move, {{"/from/a", "/to/a", std::nullopt, std::nullopt},
                             {"/from/b", "/to/b", std::nullopt, std::nullopt},
                             {"/from/c", "/to/c", std::nullopt, std::nullopt},
                             {"/from/d", "/to/d", std::nullopt, ConflictResolution::replace},
                             {"/from/e", std::nullopt, std::nullopt, std::nullopt},
                             {"/from/f", "/to/f", Outcome::skippedByUser, ConflictResolution::skip},
                             {"/from/g", "/to/g", std::nullopt, std::nullopt}}),
        disk.fake(), Date{200});
    ASSERT_TRUE(result.entry);
    const auto& entry = *result.entry;
    EXPECT_EQ(entry.id, "5E1F0000-0000-4000-8000-00000000000A")
        << "the id of the entry the job meant to write";
    EXPECT_EQ(entry.kind, ActivityHistory::OperationKind::move);
    EXPECT_EQ(entry.destination, "/to");
    EXPECT_EQ(entry.startedAt, Date{100});
    EXPECT_EQ(entry.finishedAt, Date{200});
    EXPECT_EQ(
        outcomes(entry),
        (std::vector<Outcome>{Outcome::completed, Outcome::cancelled, Outcome::cancelled, Outcome::completed,
                              Outcome::cancelled, Outcome::skippedByUser, Outcome::missingSource}));
    // Cut off between putting a copy in place and taking its original: said, and nothing is lost.
    EXPECT_EQ(entry.items[2].error, "The copy at the destination is complete; the original was kept");
    EXPECT_EQ(entry.items[3].conflictChoice, ConflictResolution::replace);
    EXPECT_EQ(result.done, 2);
    EXPECT_EQ(result.notDone, 3);
    // Undo moves the done item back, nothing else.
    EXPECT_EQ(ActivityHistory::conservativeUndoPlan(
                  entry, [&](const std::string& path) { return disk.items.contains(path); }),
              (std::vector<ActivityHistory::UndoStep>{
                  {ActivityHistory::UndoAction::moveBack, "/to/a", "/from/a"}}));
    EXPECT_EQ(ActivityHistory::retryableSources(entry),
              (std::vector<std::string>{"/from/b", "/from/c", "/from/e", "/from/f", "/from/g"}));
}

TEST(JobRecovery, ACopyIsDoneOnlyWhereAWholeCopyStands) {
    Disk disk;
    disk.items = {{"/from/a", 1}, {"/from/b", 1}, {"/to/a", 1}, {"/to/b", 1}};
    disk.completeCopies = {{"/from/a", "/to/a"}};
    const auto result =
        JobRecovery::recover(record(Check::copy, {{"/from/a", "/to/a", std::nullopt, std::nullopt},
                                                  {"/from/b", "/to/b", std::nullopt, std::nullopt},
                                                  {"/from/c", "/to/c", std::nullopt, std::nullopt}}),
                             disk.fake(), Date{200});
    ASSERT_TRUE(result.entry);
    EXPECT_EQ(result.entry->kind, ActivityHistory::OperationKind::copy);
    EXPECT_EQ(outcomes(*result.entry),
              (std::vector<Outcome>{Outcome::completed, Outcome::cancelled, Outcome::cancelled}));
}

TEST(JobRecovery, OutputsAreDoneWhereTheyStand) {
    Disk disk;
    disk.items = {{"/out/a.jpg", 1}};
    const auto result =
        JobRecovery::recover(record(Check::output, {{"/in/a.png", "/out/a.jpg", std::nullopt, std::nullopt},
                                                    {"/in/b.png", "/out/b.jpg", std::nullopt, std::nullopt}}),
                             disk.fake(), Date{200});
    ASSERT_TRUE(result.entry);
    EXPECT_EQ(result.entry->kind, ActivityHistory::OperationKind::copy);
    EXPECT_EQ(outcomes(*result.entry), (std::vector<Outcome>{Outcome::completed, Outcome::cancelled}));
}

// A trashed item is done where its original is gone and the Trash holds it, trashed since the job
// began; its place in the Trash is where Undo takes it from. A name the Trash claimed for an item that
// never arrived is removed with the job's other leftovers.
TEST(JobRecovery, ATrashIsDoneWhereTheTrashHoldsTheItem) {
    Disk disk;
    disk.items = {{"/w/b", 1},
                  {"/v/b", 1},
                  {"/T/files/a", 4},
                  {"/T/info/b.trashinfo", 50},
                  {"/T/info/x.trashinfo", 50}};
    disk.trashed.trashedPaths = {{"/w/a", "/T/files/a"}};
    // A claim left empty is known by its name only, so both items named b own it.
    disk.trashed.orphanInfoFiles = {{"/w/b", {"/T/info/b.trashinfo"}},
                                    {"/v/b", {"/T/info/b.trashinfo"}},
                                    {"/w/gone", {"/T/info/x.trashinfo"}}};
    auto trashJob = record(Check::trash, {{"/w/a", std::nullopt, std::nullopt, std::nullopt},
                                          {"/w/b", std::nullopt, std::nullopt, std::nullopt},
                                          {"/v/b", std::nullopt, std::nullopt, std::nullopt},
                                          {"/w/gone", std::nullopt, std::nullopt, std::nullopt}});
    trashJob.destination = "/home/u/.local/share/Trash";
    const auto result = JobRecovery::recover(trashJob, disk.fake(), Date{200});
    ASSERT_TRUE(result.entry);
    EXPECT_EQ(disk.trashedSince, Date{100});
    const auto& entry = *result.entry;
    EXPECT_EQ(entry.kind, ActivityHistory::OperationKind::trash);
    EXPECT_EQ(entry.destination, "/T");
    EXPECT_EQ(outcomes(entry), (std::vector<Outcome>{Outcome::completed, Outcome::cancelled,
                                                     Outcome::cancelled, Outcome::missingSource}));
    EXPECT_EQ(entry.items[0].destination, "/T/files/a");
    EXPECT_EQ(disk.removed, std::vector<std::string>{"/T/info/b.trashinfo"});
    EXPECT_EQ(result.notRemoved, std::vector<std::string>{});
    EXPECT_EQ(ActivityHistory::conservativeUndoPlan(
                  entry, [&](const std::string& path) { return disk.items.contains(path); }),
              (std::vector<ActivityHistory::UndoStep>{
                  {ActivityHistory::UndoAction::restoreFromTrash, "/T/files/a", "/w/a"}}));
}

// The job's temporary items go, and only those, with the bytes they held; one line says all of it.
TEST(JobRecovery, RemovesTheNamedTemporaryItemsAndSaysWhatItFound) {
    Disk disk;
    const std::string copy = "/dl/.veltrip-copy-" + id + "-";
    const std::string original = "/src/.veltrip-moved-" + id + "-";
    disk.items = {{copy + "0123456789abcdef", 226'000'000},
                  {"/dl/.veltrip-copy-5E1F0000-0000-4000-8000-00000000000B-0123456789abcdef", 5},
                  {"/dl/keep.txt", 1},
                  {original + "00000000000000a7", 1000},
                  {original + "00000000000000a8", 1},
                  // Names that only begin as the job's do: not the job's own.
                  {copy + "notes.txt", 3},
                  {copy + "0123456789abcdef.txt", 3},
                  {copy + "0123456789ABCDEF", 3},
                  {copy, 3}};
    disk.stuck = {original + "00000000000000a8"};
    auto compress = record(Check::none, {});
    compress.job = "compress";
    compress.scratch = {{"/dl", ".veltrip-copy-" + id + "-"}, {"/src", ".veltrip-moved-" + id + "-"}};
    const auto result = JobRecovery::recover(compress, disk.fake(), Date{200});
    EXPECT_EQ(result.entry, std::nullopt) << "a job that records no history gets no entry";
    EXPECT_EQ(disk.removed,
              (std::vector<std::string>{copy + "0123456789abcdef", original + "00000000000000a7"}));
    EXPECT_EQ(disk.items.size(), 7u);
    EXPECT_TRUE(disk.items.contains("/dl/keep.txt"));
    EXPECT_EQ(result.removedItems, 2);
    EXPECT_EQ(result.reclaimedBytes, 226'001'000);
    EXPECT_EQ(
        result.logLine,
        "recovery: the compress job " + id +
            " was interrupted; removed 2 temporary item(s), 215.5 MB (226001000 bytes) reclaimed; could "
            "not remove " +
            original + "00000000000000a8 (Operation not permitted)");

    Disk clean;
    clean.items = {{"/to/a", 1}};
    const auto moved = JobRecovery::recover(
        record(Check::move, {{"/from/a", "/to/a", std::nullopt, std::nullopt}}), clean.fake(), Date{200});
    EXPECT_EQ(moved.logLine,
              "recovery: the move job 5E1F0000-0000-4000-8000-00000000000A was interrupted: 1 of 1 "
              "item(s) done, 0 not done; recorded in the activity history; no temporary items left");
}

// A job cut off after writing its own entry: that entry stands, so none is made and the Trash is not
// searched; its temporary items still go.
TEST(JobRecovery, AJobWhoseEntryIsWrittenOnlyLosesItsTemporaryItems) {
    for (const auto check : {Check::move, Check::copy, Check::trash, Check::output}) {
        SCOPED_TRACE(toString(check));
        Disk disk;
        const std::string temporary = "/to/.veltrip-copy-" + id + "-0000000000000001";
        disk.items = {{"/to/a", 1}, {temporary, 7}};
        auto job = record(check, {{"/from/a", "/to/a", std::nullopt, std::nullopt}});
        job.scratch = {{"/to", ".veltrip-copy-" + id + "-"}};
        const auto result = JobRecovery::recover(job, disk.fake(), Date{200}, JobRecovery::History::written);
        EXPECT_EQ(result.entry, std::nullopt);
        EXPECT_EQ(disk.trashedSince, std::nullopt);
        EXPECT_EQ(disk.removed, std::vector<std::string>{temporary});
        // The exact count is not said twice where it is the count shown.
        EXPECT_EQ(result.logLine, "recovery: the " + job.job + " job " + id +
                                      " was interrupted after writing its history entry, which is kept as it "
                                      "is; removed 1 temporary item(s), 7 bytes reclaimed");
    }
}

// Folders the job made are undone when empty, as for a job that ended; the links it moved were never
// pointed anew, so Undo moves them back as they are.
TEST(JobRecovery, FoldersTheJobMadeAreKeptForUndoAndLinksAreLeftAsTheyAre) {
    Disk disk;
    disk.items = {{"/t/Images", 0}, {"/t/Images/a.png", 1}};
    auto tidy = record(Check::move, {{"/t/a.png", "/t/Images/a.png", std::nullopt, std::nullopt},
                                     {"/t/b.txt", std::nullopt, std::nullopt, std::nullopt}});
    tidy.createdFolders = {"/t/Images", "/t/Documents"};
    const auto result = JobRecovery::recover(tidy, disk.fake(), Date{200});
    ASSERT_TRUE(result.entry);
    EXPECT_EQ(result.entry->createdFolders, std::vector<std::string>{"/t/Images"});
    EXPECT_FALSE(result.entry->keepsLinkTargets);
}

// On the disk itself: a copy job copies a symbolic link as a link, with the link's own time, so the
// next start judges the link it made, not what the link points to (which may be anything, or nothing).
class JobRecoveryOnDisk : public testing::TempHome {};

TEST_F(JobRecoveryOnDisk, ACopiedSymbolicLinkIsDone) {
    writeFile(path("pointed.txt"), "what the links point to");
    ASSERT_EQ(::mkdir(path("from").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(path("to").c_str(), 0700), 0);
    // A link to a file of another time than the links', and one that points nowhere.
    for (const char* target : {"../pointed.txt", "../nowhere.txt"}) {
        SCOPED_TRACE(target);
        const std::string source = path("from/link");
        const std::string copy = path("to/link");
        ASSERT_EQ(::symlink(target, source.c_str()), 0);
        ASSERT_EQ(::symlink(target, copy.c_str()), 0);
        const timespec linkTime[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
        for (const std::string& link : {source, copy})
            ASSERT_EQ(::utimensat(AT_FDCWD, link.c_str(), linkTime, AT_SYMLINK_NOFOLLOW), 0);

        auto copyJob = record(Check::copy, {{source, copy, std::nullopt, std::nullopt}});
        copyJob.destination = path("to");
        const auto result = JobRecovery::recover(copyJob, JobRecovery::Disk::real(), Date{200});
        ASSERT_TRUE(result.entry);
        EXPECT_EQ(outcomes(*result.entry), std::vector<Outcome>{Outcome::completed});
        EXPECT_EQ(result.done, 1);

        ASSERT_EQ(::unlink(source.c_str()), 0);
        ASSERT_EQ(::unlink(copy.c_str()), 0);
    }
}

} // namespace
} // namespace veltrip
