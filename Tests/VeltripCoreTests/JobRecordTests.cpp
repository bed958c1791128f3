#include "VeltripCore/FileOps/JobRecord.h"
#include "VeltripCore/FileOps/JobRecordStore.h"
#include "VeltripCore/Images/ImageToolsPlan.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/TemporaryNames.h"

#include "JsonWriterTexts.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using Outcome = FileOpExecutor::FileOpReport::Outcome;
using Action = FileOp::PlannedOp::Action;

JobRecord sample() {
    JobRecord record;
    record.id = "0A1B2C3D-0000-4000-8000-000000000001";
    record.job = "tidy";
    record.startedAt = Date{1000.5};
    record.check = JobRecord::Check::move;
    record.destination = "/home/u/Downloads";
    record.items = {
        {"/home/u/Downloads/a.png", "/home/u/Downloads/Images/a.png", std::nullopt, std::nullopt},
        {"/home/u/Downloads/b\xff.txt", std::nullopt, Outcome::skippedByUser, ConflictResolution::skip},
        {"/home/u/Downloads/c.txt", "/home/u/Downloads/Documents/c 2.txt", std::nullopt,
         ConflictResolution::replace}};
    record.createdFolders = {"/home/u/Downloads/Images"};
    record.addScratch("/home/u/Downloads/Images", ".veltrip-copy-");
    return record;
}

TEST(JobRecord, ReadsBackAsItWasWrittenNonUTF8PathsIncluded) {
    const auto record = sample();
    EXPECT_EQ(record.scratch, (std::vector<JobRecord::Scratch>{
                                  {"/home/u/Downloads/Images", ".veltrip-copy-" + record.id + "-"}}));
    const auto bytes = record.jsonData();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(JobRecord::fromJSONData(*bytes), record);
}

// A record's items are written straight from it for speed; the text must be the document writer's
// own, so that it reads back the same and the records of earlier versions read as before.
TEST(JobRecord, IsWrittenAsTheDocumentWriterWritesIt) {
    const auto texts = testing::jsonWriterTexts();
    auto record = sample();
    record.destination = "/out/\"items\":[]";
    record.createdFolders = {"/made", "/made/\xFF"};
    for (const auto& text : texts) {
        record.items.push_back({text, std::nullopt, std::nullopt, std::nullopt});
        record.items.push_back({text, text + "/to", Outcome::failed, ConflictResolution::keepBoth});
        record.items.push_back({"/s", text, std::nullopt, ConflictResolution::replace});
    }
    for (const auto& each : {record, JobRecord::begun("move", JobRecord::Check::move, "/d")}) {
        SCOPED_TRACE(each.items.size());
        const auto bytes = each.jsonData();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(nlohmann::json::parse(*bytes).dump(), *bytes);
        EXPECT_EQ(JobRecord::fromJSONData(*bytes), each);
    }
}

// The next start removes what a record names on its word alone: a record whose names are not hidden
// names of the exact form its own job makes, in folders its job wrote to, or whose id is not of the
// form a job's id has (an edited, damaged or planted file) does not read.
TEST(JobRecord, ARecordNamingAnythingButItsOwnHiddenNamesDoesNotRead) {
    const std::string id = "0A1B2C3D-0000-4000-8000-000000000001";
    const struct {
        const char* name;
        std::string folder;
        std::string prefix;
        std::string id;
    } cases[] = {
        {"the whole folder", "/home/u/Downloads", "", id},
        {"not hidden", "/home/u/Downloads", "Photos", id},
        {"another job's", "/home/u/Downloads", ".veltrip-copy-0A1B2C3D-0000-4000-8000-000000000002-", id},
        {"a way up", "/home/u/Downloads", ".veltrip-copy-" + id + "/../x", id},
        {"a kind no job makes", "/home/u/Downloads", ".kw-notes-" + id + "-", id},
        {"the id alone, hidden", "/home/u/Downloads", "." + id, id},
        {"an id of no job's form", "/home/u/Downloads", ".important-notes-2026", "important-notes-2026"},
        {"a lower-case id", "/home/u/Downloads", ".veltrip-copy-0a1b2c3d-0000-4000-8000-000000000001-",
         "0a1b2c3d-0000-4000-8000-000000000001"},
        {"a folder the job never wrote to", "/home/u/Documents", ".veltrip-copy-" + id + "-", id},
        {"a folder below one it wrote to", "/home/u/Downloads/Images/x", ".veltrip-copy-" + id + "-", id},
        {"a relative folder", "home/u/Downloads", ".veltrip-copy-" + id + "-", id},
    };
    for (const auto& each : cases) {
        auto record = sample();
        record.id = each.id;
        record.scratch = {{each.folder, each.prefix}};
        const auto bytes = record.jsonData();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(JobRecord::fromJSONData(*bytes), std::nullopt) << each.name;
    }
    // Its own names where its items went, came from, or in its destination, read.
    for (const std::string folder :
         {"/home/u/Downloads/Images", "/home/u/Downloads", "/home/u/Downloads/Documents"}) {
        auto record = sample();
        record.scratch = {{folder, ".veltrip-moved-" + record.id + "-"},
                          {folder, ".kw-img-" + record.id + "-"}};
        const auto bytes = record.jsonData();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(JobRecord::fromJSONData(*bytes), record) << folder;
    }
    EXPECT_EQ(JobRecord::fromJSONData("{}"), std::nullopt);
    EXPECT_EQ(JobRecord::fromJSONData("not json"), std::nullopt);
}

// Only the names the job itself makes under a scratch prefix are its temporary items: the prefix, 16
// random digits, and the kind's own ending.
TEST(JobRecord, AScratchNamesExactlyTheNamesItsJobMakes) {
    const auto record = sample();
    TemporaryNames::JobTag tag(record.id);
    const JobRecord::Scratch copies{"/d", TemporaryNames::taggedPrefix(FileSystem::copyPrefix, record.id)};
    const JobRecord::Scratch images{"/d",
                                    TemporaryNames::taggedPrefix(ImageTools::temporaryPrefix, record.id)};
    EXPECT_TRUE(copies.names(TemporaryNames::make(FileSystem::copyPrefix)));
    EXPECT_TRUE(images.names(TemporaryNames::make(ImageTools::temporaryPrefix, ImageTools::temporarySuffix)));
    for (const std::string& name :
         {copies.prefix, copies.prefix + "notes.txt", copies.prefix + "0123456789abcdef.txt",
          copies.prefix + "0123456789abcde", copies.prefix + "0123456789ABCDEF",
          images.prefix + "0123456789abcdef", "x" + copies.prefix + "0123456789abcdef"})
        EXPECT_FALSE(copies.names(name) || images.names(name)) << name;
}

// A plan fills in the items it names, settles the skipped ones and names each folder its temporary
// items go to once; a move also names the folders its originals leave.
TEST(JobRecord, APlanFillsTheItemsAndNamesTheFoldersOnce) {
    auto record = JobRecord::begun("move", JobRecord::Check::move, "/to");
    EXPECT_EQ(record.id.size(), 36u);
    record.items = {{"/a/one", std::nullopt, std::nullopt, std::nullopt},
                    {"/b/two", std::nullopt, std::nullopt, std::nullopt}};
    record.addPlan({{"/a/one", "/to/one 2", Action::place},
                    {"/b/two", "/to/two", Action::skip},
                    {"/a/three", "/to/three", Action::replace}},
                   FileOpKind::move);
    EXPECT_EQ(record.items, (std::vector<JobRecord::Item>{
                                {"/a/one", "/to/one 2", std::nullopt, std::nullopt},
                                {"/b/two", "/to/two", Outcome::skippedByUser, ConflictResolution::skip},
                                {"/a/three", "/to/three", std::nullopt, ConflictResolution::replace},
                            }));
    const std::string copy = ".veltrip-copy-" + record.id + "-";
    const std::string moved = ".veltrip-moved-" + record.id + "-";
    EXPECT_EQ(record.scratch, (std::vector<JobRecord::Scratch>{{"/a", moved}, {"/b", moved}, {"/to", copy}}));

    auto copying = JobRecord::begun("copy", JobRecord::Check::copy, "/to");
    copying.addPlan({{"/a/one", "/to/one", Action::place}}, FileOpKind::copy);
    EXPECT_EQ(copying.scratch,
              (std::vector<JobRecord::Scratch>{{"/to", ".veltrip-copy-" + copying.id + "-"}}));
}

// A job that put its items' places on the record before planning learns that a plan placing each
// item there changes nothing, so the record is not written again; any difference is a change.
TEST(JobRecord, APlanSaysWhetherItChangedTheRecord) {
    auto record = JobRecord::begun("tidy", JobRecord::Check::move, "/a");
    record.items = {{"/a/one.png", "/a/Images/one.png", std::nullopt, std::nullopt},
                    {"/a/two.png", "/a/Images/two.png", std::nullopt, std::nullopt}};
    record.addScratch("/a", FileSystem::movedPrefix);
    EXPECT_TRUE(record.addScratch("/a/Images", FileSystem::copyPrefix));
    EXPECT_FALSE(record.addScratch("/a/Images", FileSystem::copyPrefix));
    const auto before = record;

    EXPECT_FALSE(record.addPlan({{"/a/one.png", "/a/Images/one.png", Action::place},
                                 {"/a/two.png", "/a/Images/two.png", Action::place}},
                                FileOpKind::move));
    EXPECT_EQ(record, before);
    EXPECT_TRUE(record.addPlan({{"/a/two.png", "/a/Images/two 2.png", Action::place}}, FileOpKind::move));
    EXPECT_EQ(record.items[1].destination, "/a/Images/two 2.png");
    auto skipped = before;
    EXPECT_TRUE(skipped.addPlan({{"/a/one.png", "/a/Images/one.png", Action::skip}}, FileOpKind::move));
    auto added = before;
    EXPECT_TRUE(added.addPlan({{"/a/three.png", "/a/Images/three.png", Action::place}}, FileOpKind::move));
    EXPECT_EQ(added.items.size(), 3u);
    auto elsewhere = before;
    EXPECT_TRUE(elsewhere.addPlan({{"/a/one.png", "/b/one.png", Action::place}}, FileOpKind::move));
    EXPECT_EQ(elsewhere.scratch.back(), (JobRecord::Scratch{"/b", ".veltrip-copy-" + before.id + "-"}));
}

class JobRecordStoreTest : public testing::TempHome {};

TEST_F(JobRecordStoreTest, RecordsLiveWhileTheirJobDoesAndUnreadableOnesAreSetAside) {
    auto first = JobRecord::begun("trash", JobRecord::Check::trash, "/t", Date{5});
    auto second = JobRecord::begun("copy", JobRecord::Check::copy, "/t", Date{3});
    {
        RecordedJob job(first);
        EXPECT_EQ(TemporaryNames::currentTag(), first.id);
        EXPECT_FALSE(exists(JobRecordStore::filePath(first.id))) << "nothing is written before it is asked";
        job.write();
        ASSERT_TRUE(JobRecordStore::write(second).ok);
        writeFile(JobRecordStore::folder() + "/damaged.json", "{");
        const auto found = JobRecordStore::leftBehind();
        ASSERT_EQ(found.records.size(), 2u);
        EXPECT_EQ(found.records[0], second) << "oldest first";
        EXPECT_EQ(found.records[1], first);
        EXPECT_EQ(found.setAside, std::vector<std::string>{JobRecordStore::folder() + "/damaged.json"});
        EXPECT_TRUE(exists(JobRecordStore::folder() + "/damaged.json.unreadable"));
    }
    EXPECT_EQ(TemporaryNames::currentTag(), std::nullopt);
    EXPECT_FALSE(exists(JobRecordStore::filePath(first.id)));
    EXPECT_TRUE(exists(JobRecordStore::filePath(second.id)));
}

// What a record says is acted on at the next start, so records get the command queue's checks: a
// record that is not the user's own regular file, others may write, is reached through a link, or is
// not named as a job's record is set aside with a line and read no further.
TEST_F(JobRecordStoreTest, RecordsThatAreNotTheUsersOwnAreSetAsideUnread) {
    const auto good = JobRecord::begun("copy", JobRecord::Check::copy, "/t", Date{3});
    ASSERT_TRUE(JobRecordStore::write(good).ok);
    const std::string jobs = JobRecordStore::folder();
    const auto planted = [&](const std::string& name) {
        auto record = JobRecord::begun("copy", JobRecord::Check::copy, "/t", Date{4});
        const std::string path = jobs + "/" + name + ".json";
        writeFile(path, *record.jsonData());
        return std::pair{record, path};
    };
    const auto [open, openPath] = planted(JobRecord::begun("x", JobRecord::Check::none, "/").id);
    ASSERT_EQ(::chmod(openPath.c_str(), 0666), 0);
    const auto elsewhere = path("elsewhere.json");
    writeFile(elsewhere, *JobRecord::begun("copy", JobRecord::Check::copy, "/t").jsonData());
    const std::string linkPath = jobs + "/" + JobRecord::begun("x", JobRecord::Check::none, "/").id + ".json";
    ASSERT_EQ(::symlink(elsewhere.c_str(), linkPath.c_str()), 0);
    const auto [named, namedPath] = planted("important-notes-2026");
    std::string foreignPath;
    if (::geteuid() == 0) {
        foreignPath = planted(JobRecord::begun("x", JobRecord::Check::none, "/").id).second;
        ASSERT_EQ(::chown(foreignPath.c_str(), 65534, 65534), 0);
    }

    const auto found = JobRecordStore::leftBehind();
    EXPECT_EQ(found.records, std::vector<JobRecord>{good});
    const std::string log = readFile(VTLog::logFilePath());
    for (const auto& [path, why] : std::vector<std::pair<std::string, std::string>>{
             {openPath, "is not used (writable by others)"},
             {linkPath, "is not used (it is a symbolic link)"},
             {namedPath, "is not named as a job's record is"},
             {foreignPath, "is not used (owned by another user)"}}) {
        if (path.empty())
            continue;
        EXPECT_FALSE(exists(path)) << path;
        EXPECT_NE(log.find("recovery: the job record " + path + " " + why + ", set aside as \"" + path +
                           ".unreadable\""),
                  std::string::npos)
            << log;
    }
    EXPECT_TRUE(exists(elsewhere)) << "a link is set aside as itself";
}

// A records folder that is a link (here to a folder others may write in) is not read or written: it
// is set aside whole, and the next record goes into a private folder of the user's own.
TEST_F(JobRecordStoreTest, ARecordsFolderThatIsALinkIsSetAsideWhole) {
    const std::string shared = path("shared");
    ASSERT_TRUE(FileWrite::makeFolders(shared, 0777).ok);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const auto record = JobRecord::begun("copy", JobRecord::Check::copy, "/t");
    writeFile(shared + "/" + record.id + ".json", *record.jsonData());
    ASSERT_TRUE(FileWrite::makeFolders(SharedPaths::appSupportDir(), 0700).ok);
    ASSERT_EQ(::symlink(shared.c_str(), JobRecordStore::folder().c_str()), 0);

    EXPECT_FALSE(JobRecordStore::write(JobRecord::begun("copy", JobRecord::Check::copy, "/t")).ok);
    const auto found = JobRecordStore::leftBehind();
    EXPECT_TRUE(found.records.empty());
    EXPECT_EQ(found.setAside, std::vector<std::string>{JobRecordStore::folder()});
    EXPECT_NE(readFile(VTLog::logFilePath())
                  .find("recovery: the job records folder " + JobRecordStore::folder() +
                        " is not used (it is a symbolic link), set aside as \"" + JobRecordStore::folder() +
                        ".unreadable\""),
              std::string::npos);
    EXPECT_EQ(listFolder(shared), std::vector<std::string>{record.id + ".json"});

    EXPECT_TRUE(JobRecordStore::write(record).ok);
    struct stat info {};
    ASSERT_EQ(::lstat(JobRecordStore::folder().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace
} // namespace veltrip
