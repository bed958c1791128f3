/*
 * Runs batches of renames through BatchRenameExecutor::run and checks what comes of them: the
 * report for each item, the files left behind and the log. The first four tests pass Disk::real()
 * and work on files in a temporary home, which has to respect letter case because two of the files
 * differ only in that. The last test passes an in-memory volume that folds case, whose three
 * functions answer the existence check and the same-item check and carry out the move.
 */
#include "TempHome.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Rename/BatchRenameExecutor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace veltrip {
namespace {

using Report = BatchRenameExecutionReport;

class BatchRenameExecutorTest : public testing::TempHome {
protected:
    // Drops the lead of each line up to the first "] ", so "[x] KW_OP a" gives "KW_OP a" and
    // expectations don't depend on what stands before it. Without a log file the result is empty.
    // The file is read afresh on each call and includes lines from earlier runs in the same test.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream log(exists(VTLog::logFilePath()) ? readFile(VTLog::logFilePath()) : "");
        for (std::string line; std::getline(log, line);)
            lines.push_back(line.substr(line.find("] ") + 2));
        return lines;
    }
};

TEST_F(BatchRenameExecutorTest, ACaseOnlyRenameAloneMovesAndBesideADistinctNamesakeIsRefused) {
    writeFile(path("Photo.JPG"), "photo");
    const auto alone =
        BatchRenameExecutor::run({{path("Photo.JPG"), path("Photo.jpg")}}, BatchRenameExecutor::Disk::real());
    EXPECT_EQ(alone, (std::vector<Report>{{path("Photo.JPG"), path("Photo.jpg"), true, std::nullopt}}));
    EXPECT_EQ(readFile(path("Photo.jpg")), "photo");
    EXPECT_FALSE(exists(path("Photo.JPG")));

    // Writing the old spelling again makes a second file, with other contents so that an overwrite
    // would show. The destination is now a different item from the source, which turns the same
    // request into a refusal.
    writeFile(path("Photo.JPG"), "the other photo");
    const auto beside =
        BatchRenameExecutor::run({{path("Photo.JPG"), path("Photo.jpg")}}, BatchRenameExecutor::Disk::real());
    EXPECT_EQ(beside, (std::vector<Report>{
                          {path("Photo.JPG"), path("Photo.jpg"), false, "Destination already exists"}}));
    EXPECT_EQ(readFile(path("Photo.jpg")), "photo");
    EXPECT_EQ(readFile(path("Photo.JPG")), "the other photo");
    // Both runs append to one log. The refused item has no line of its own and shows only in the
    // 0/1 of the closing line.
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{
                  "KW_OP batchRename completed " + path("Photo.JPG") + " -> " + path("Photo.jpg"),
                  "KW_OP batchRename DONE 1/1 completed", "KW_OP batchRename DONE 0/1 completed"}));
}

TEST_F(BatchRenameExecutorTest, AMissingSourceFailsOnlyItsItem) {
    for (const char* name : {"a", "b", "c"})
        writeFile(path(name), name);
    ::unlink(path("b").c_str());
    const auto reports =
        BatchRenameExecutor::run({{path("a"), path("A1")}, {path("b"), path("B1")}, {path("c"), path("C1")}},
                                 BatchRenameExecutor::Disk::real());
    EXPECT_EQ(reports, (std::vector<Report>{{path("a"), path("A1"), true, std::nullopt},
                                            {path("b"), path("B1"), false, "Source is missing"},
                                            {path("c"), path("C1"), true, std::nullopt}}));
    EXPECT_EQ(logLines().back(), "KW_OP batchRename DONE 2/3 completed");
    // Two completed items and the closing line; the missing item adds none.
    EXPECT_EQ(logLines().size(), 3u);

    EXPECT_TRUE(BatchRenameExecutor::run({}, BatchRenameExecutor::Disk::real()).empty());
    EXPECT_EQ(logLines().back(), "KW_OP batchRename DONE 0/0 completed");
}

TEST_F(BatchRenameExecutorTest, ARefusedRenameInOneFolderIsToldApartAndLeavesEverythingInPlace) {
    writeFile(path("a"), "a");
    writeFile(path("b"), "b");
    writeFile(path("c"), "c");
    // 300 bytes is over the 255 that common Linux file systems allow in a name, so this item fails
    // with the system's own text.
    const std::string tooLong(300, 'x');
    // The last item has two things against it, a missing source and an existing destination: the
    // missing source is the one reported.
    const auto reports = BatchRenameExecutor::run({{path("a"), path("b")},
                                                   {path("gone"), path("d")},
                                                   {path("c"), path(tooLong)},
                                                   {path("gone"), path("b")}},
                                                  BatchRenameExecutor::Disk::real());
    EXPECT_EQ(reports, (std::vector<Report>{{path("a"), path("b"), false, "Destination already exists"},
                                            {path("gone"), path("d"), false, "Source is missing"},
                                            {path("c"), path(tooLong), false, "File name too long"},
                                            {path("gone"), path("b"), false, "Source is missing"}}));
    EXPECT_EQ(readFile(path("a")), "a");
    EXPECT_EQ(readFile(path("b")), "b");
    EXPECT_EQ(readFile(path("c")), "c");
    EXPECT_FALSE(exists(path("d")));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"KW_OP batchRename failed " + path("c") + " -> " +
                                                        path(tooLong) + " err=File name too long",
                                                    "KW_OP batchRename DONE 0/4 completed"}));
}

TEST_F(BatchRenameExecutorTest, AMoveTheSystemRefusesFailsWithItsText) {
    writeFile(path("a"), "a");
    // Both items start from a, so the second can complete only if the failed first one left a in
    // place and did not end the run.
    const auto reports = BatchRenameExecutor::run(
        {{path("a"), path("no-such-folder/b")}, {path("a"), path("b")}}, BatchRenameExecutor::Disk::real());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[0].completed);
    EXPECT_EQ(reports[0].error, "No such file or directory");
    EXPECT_TRUE(reports[1].completed);
    EXPECT_EQ(logLines()[0], "KW_OP batchRename failed " + path("a") + " -> " + path("no-such-folder/b") +
                                 " err=No such file or directory");
}

// A volume that ignores letter case: one item answers to every spelling of its name, and a rename to
// another spelling of it is taken as already done.
struct FoldingVolume {
    std::map<std::string, std::string> items; // lower-cased path → stored spelling
    std::vector<std::pair<std::string, std::string>> moves;
    // Compared as exact text, not by key, so a move to one spelling can fail while another
    // spelling of the same name goes through.
    std::optional<std::string> failMovesTo;

    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char may have for bytes above 127.
    static std::string key(std::string path) {
        std::transform(path.begin(), path.end(), path.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return path;
    }
    BatchRenameExecutor::Disk disk() {
        return {[this](const std::string& path) { return items.contains(key(path)); },
                [this](const std::string& a, const std::string& b) {
                    return items.contains(key(a)) && key(a) == key(b);
                },
                [this](const std::string& from, const std::string& to) -> std::optional<std::string> {
                    moves.push_back({from, to});
                    if (failMovesTo && *failMovesTo == to)
                        return "Input/output error";
                    // A taken key is refused even when the moved item itself holds it:
                    // /v/Photo.JPG and /v/Photo.jpg share one key, so a direct move between them
                    // gets this error and cannot succeed.
                    if (items.contains(key(to)))
                        return "File exists";
                    items.erase(key(from));
                    items[key(to)] = to;
                    return std::nullopt;
                }};
    }
};

TEST_F(BatchRenameExecutorTest, OnAVolumeThatIgnoresCaseACaseOnlyRenameGoesThroughAHiddenName) {
    FoldingVolume volume;
    volume.items[FoldingVolume::key("/v/Photo.JPG")] = "/v/Photo.JPG";
    const auto reports = BatchRenameExecutor::run({{"/v/Photo.JPG", "/v/Photo.jpg"}}, volume.disk());
    EXPECT_EQ(reports, (std::vector<Report>{{"/v/Photo.JPG", "/v/Photo.jpg", true, std::nullopt}}));
    EXPECT_EQ(volume.items.at("/v/photo.jpg"), "/v/Photo.jpg");
    ASSERT_EQ(volume.moves.size(), 2u);
    EXPECT_EQ(volume.moves[0].second.rfind("/v/.kw-rename-", 0), 0u);
    // The hidden name lies in the item's own folder and has 16 characters after the prefix. Their
    // values are not checked; the next line takes the name from the first move.
    EXPECT_EQ(volume.moves[0].second.size(), std::string("/v/.kw-rename-").size() + 16);
    EXPECT_EQ(volume.moves[1], std::make_pair(volume.moves[0].second, std::string("/v/Photo.jpg")));

    // The second step fails: the item goes back to its old name.
    volume.failMovesTo = "/v/PHOTO.jpg";
    // Only a move to /v/PHOTO.jpg fails. The step to the hidden name and the way back to
    // /v/Photo.jpg have other destinations, so both go through.
    const auto failed = BatchRenameExecutor::run({{"/v/Photo.jpg", "/v/PHOTO.jpg"}}, volume.disk());
    EXPECT_EQ(failed, (std::vector<Report>{{"/v/Photo.jpg", "/v/PHOTO.jpg", false, "Input/output error"}}));
    EXPECT_EQ(volume.items.size(), 1u);
    EXPECT_EQ(volume.items.at("/v/photo.jpg"), "/v/Photo.jpg");
}

} // namespace
} // namespace veltrip
