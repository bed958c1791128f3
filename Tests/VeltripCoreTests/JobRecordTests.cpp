#include "VeltripCore/FileOps/JobRecord.h"
#include "VeltripCore/FileOps/JobRecordStore.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/TemporaryNames.h"

#include "JsonWriterTexts.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
// names of its own job (an edited or damaged file) does not read at all.
TEST(JobRecord, ARecordNamingAnythingButItsOwnHiddenNamesDoesNotRead) {
    const struct {
        const char* name;
        std::string prefix;
        std::string id;
    } cases[] = {
        {"the whole folder", "", "0A1B2C3D-0000-4000-8000-000000000001"},
        {"not hidden", "Photos", "0A1B2C3D-0000-4000-8000-000000000001"},
        {"another job's", ".veltrip-copy-0A1B2C3D-0000-4000-8000-000000000002-",
         "0A1B2C3D-0000-4000-8000-000000000001"},
        {"a way up", ".veltrip-copy-0A1B2C3D-0000-4000-8000-000000000001/../x",
         "0A1B2C3D-0000-4000-8000-000000000001"},
        {"an id too short to tell", ".x-", "x"},
    };
    for (const auto& each : cases) {
        auto record = sample();
        record.id = each.id;
        record.scratch = {{"/home/u", each.prefix}};
        const auto bytes = record.jsonData();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(JobRecord::fromJSONData(*bytes), std::nullopt) << each.name;
    }
    EXPECT_EQ(JobRecord::fromJSONData("{}"), std::nullopt);
    EXPECT_EQ(JobRecord::fromJSONData("not json"), std::nullopt);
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

} // namespace
} // namespace veltrip
