// What the agent makes of the records that jobs it never finished left behind: the history entry of
// what the disk shows done, the jobs' temporary items removed, one line each, before any new job.
#include "AppJobsTest.h"

#include "VeltripCore/Archives/ZipExtraction.h"
#include "VeltripCore/FileOps/JobRecordStore.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/TemporaryNames.h"
#include "VeltripPlatform/Trash.h"

namespace veltrip {
namespace {

using Outcome = ActivityHistory::Outcome;

class RecoveryAtLaunch : public testing::AppJobsTest {
protected:
    void recover() {
        delegate().fileJobs().recoverInterruptedJobs();
        finishJobs();
    }
};

TEST_F(RecoveryAtLaunch, EachRecordBecomesItsHistoryEntryAndItsLeftoversGo) {
    // A move of three files that ended after the first; the copy it was filling for the second across
    // volumes is still there.
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFile(path("from/" + std::string(name)), name);
    ASSERT_TRUE(FileWrite::makeFolders(path("to"), 0755).ok);
    auto move = JobRecord::begun("move", JobRecord::Check::move, path("to"), Date::now());
    move.addPlan({{path("from/a.txt"), path("to/a.txt"), FileOp::PlannedOp::Action::place},
                  {path("from/b.txt"), path("to/b.txt"), FileOp::PlannedOp::Action::place},
                  {path("from/c.txt"), path("to/c.txt"), FileOp::PlannedOp::Action::place}},
                 FileOpKind::move);
    ASSERT_EQ(::rename(path("from/a.txt").c_str(), path("to/a.txt").c_str()), 0);
    writeFile(
        path("to/" + TemporaryNames::taggedPrefix(FileSystem::copyPrefix, move.id) + "0123456789abcdef"),
        "half");
    writeFile(path("to/.veltrip-copy-SOMEONE-ELSES"), "not ours");
    ASSERT_TRUE(JobRecordStore::write(move).ok);

    // An extraction whose unpacked folder is still there; extractions record no history.
    auto extract = JobRecord::begun("extract", JobRecord::Check::none, path("to"), Date::now());
    extract.addScratch(path("to"), ZipExtraction::temporaryFolderPrefix);
    writeFile(path("to/" + TemporaryNames::taggedPrefix(ZipExtraction::temporaryFolderPrefix, extract.id) +
                   "000000000000000a/inside.bin"),
              std::string(1000, 'z'));
    ASSERT_TRUE(JobRecordStore::write(extract).ok);

    recover();

    EXPECT_EQ(listFolder(path("to")), (std::vector<std::string>{".veltrip-copy-SOMEONE-ELSES", "a.txt"}));
    EXPECT_TRUE(listFolder(JobRecordStore::folder()).empty());
    EXPECT_TRUE(logged("recovery: the move job " + move.id +
                       " was interrupted: 1 of 3 item(s) done, 2 not done; recorded in the activity "
                       "history; removed 1 temporary item(s), 4 bytes reclaimed"));
    EXPECT_TRUE(logged("recovery: the extract job " + extract.id +
                       " was interrupted; removed 1 temporary item(s), 1000 bytes reclaimed"));
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().id, move.id);
    EXPECT_EQ(entries.front().resultLine(), "1 completed | 2 cancelled");

    // Its Undo moves back what was moved.
    delegate().activity().undoActivity(entries.front());
    finishJobs();
    EXPECT_EQ(readFile(path("from/a.txt")), "a.txt");
    EXPECT_FALSE(exists(path("to/a.txt")));

    // Nothing is left to recover the next time.
    recover();
    const auto lines = messages();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("recovery: "); }),
              2);
}

// Cut off after writing its history entry and before its record went (while it verified its copies,
// say): the entry the job wrote knows more than the disk shows (an item's failure, that Undo points
// moved links anew) and stays as it is; only the record and the job's temporary items go.
TEST_F(RecoveryAtLaunch, AnEntryTheJobWroteIsKeptAsItIs) {
    writeFile(path("to/a.txt"), "a");
    writeFile(path("from/b.txt"), "b");
    auto move = JobRecord::begun("move", JobRecord::Check::move, path("to"), Date{800'000'000});
    move.addPlan({{path("from/a.txt"), path("to/a.txt"), FileOp::PlannedOp::Action::place},
                  {path("from/b.txt"), path("to/b.txt"), FileOp::PlannedOp::Action::place}},
                 FileOpKind::move);
    writeFile(
        path("to/" + TemporaryNames::taggedPrefix(FileSystem::copyPrefix, move.id) + "0123456789abcdef"),
        "half");
    ASSERT_TRUE(JobRecordStore::write(move).ok);
    const ActivityHistory::Entry written{
        move.id,
        ActivityHistory::OperationKind::move,
        path("to"),
        move.startedAt,
        Date{800'000'002},
        {{"item-a", path("from/a.txt"), path("to/a.txt"), Outcome::completed, std::nullopt, std::nullopt},
         {"item-b", path("from/b.txt"), path("to/b.txt"), Outcome::failed, std::nullopt,
          "Permission denied"}},
        {},
        true};
    ASSERT_FALSE(ActivityHistoryStore(ActivityHistoryStore::defaultPath()).record(written).failure);
    ASSERT_EQ(history(), std::vector{written});

    recover();

    EXPECT_EQ(history(), std::vector{written});
    EXPECT_TRUE(listFolder(JobRecordStore::folder()).empty());
    EXPECT_EQ(listFolder(path("to")), std::vector<std::string>{"a.txt"});
    EXPECT_TRUE(logged("recovery: the move job " + move.id +
                       " was interrupted after writing its history entry, which is kept as it is; removed 1 "
                       "temporary item(s), 4 bytes reclaimed"));
}

// A record planted or damaged to name the user's own files as a job's leftovers removes nothing: a
// record whose id is no job's, one whose names are only prefixes of the user's files, and one naming a
// folder its job never wrote to are each set aside with a line, and every file stays.
TEST_F(RecoveryAtLaunch, APlantedRecordDeletesNothingAndIsSetAside) {
    const std::string documents = path("home/Documents");
    writeFile(documents + "/.important-notes-2026.txt", "notes");
    writeFile(documents + "/.my-project-backup-folder/plan.txt", "plan");
    const std::string jobs = JobRecordStore::folder();
    ASSERT_TRUE(FileWrite::makeFolders(jobs, 0700).ok);
    // The record as found: an id of no job's form, a hidden prefix holding it.
    const std::string byName = jobs + "/important-notes-2026.json";
    writeFile(byName, R"({"check":"copy","createdFolders":[],"destination":")" + documents +
                          R"(","id":"important-notes-2026","items":[],"job":"copy","scratch":[{"folder":")" +
                          documents + R"(","prefix":".important-notes-2026"}],"startedAt":1.0})");
    // A job's own form of id, with prefixes that only begin the user's names.
    auto prefixed = JobRecord::begun("copy", JobRecord::Check::copy, documents);
    prefixed.scratch = {{documents, ".my-project-backup-"}, {documents, ".important-"}};
    writeFile(JobRecordStore::filePath(prefixed.id), *prefixed.jsonData());
    // The job's own kind of name, in a folder it never wrote to.
    writeFile(path("home/Music/" + TemporaryNames::taggedPrefix(FileSystem::copyPrefix, prefixed.id) +
                   "0123456789abcdef"),
              "song");
    auto elsewhere = JobRecord::begun("copy", JobRecord::Check::copy, path("to"));
    elsewhere.id = prefixed.id.substr(0, 35) + (prefixed.id.back() == '0' ? "1" : "0");
    elsewhere.scratch = {
        {path("home/Music"), TemporaryNames::taggedPrefix(FileSystem::copyPrefix, prefixed.id)}};
    writeFile(JobRecordStore::filePath(elsewhere.id), *elsewhere.jsonData());

    recover();

    EXPECT_EQ(readFile(documents + "/.important-notes-2026.txt"), "notes");
    EXPECT_EQ(readFile(documents + "/.my-project-backup-folder/plan.txt"), "plan");
    EXPECT_EQ(listFolder(path("home/Music")).size(), 1u);
    for (const auto& record :
         {byName, JobRecordStore::filePath(prefixed.id), JobRecordStore::filePath(elsewhere.id)}) {
        EXPECT_FALSE(exists(record)) << record;
        EXPECT_TRUE(exists(record + ".unreadable")) << record;
    }
    EXPECT_TRUE(logged("recovery: the job record " + byName +
                       " is not named as a job's record is, set aside as \"" + byName + ".unreadable\""));
    EXPECT_TRUE(logged("recovery: the job record " + JobRecordStore::filePath(prefixed.id) +
                       " does not read, set aside as \"" + JobRecordStore::filePath(prefixed.id) +
                       ".unreadable\""));
    EXPECT_EQ(testing::countInLog("temporary item(s)"), 0);
    EXPECT_TRUE(history().empty());
}

} // namespace
} // namespace veltrip
