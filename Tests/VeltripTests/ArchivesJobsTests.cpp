// Compressing and extracting zip archives through the app's handlers.
#include "AppJobsTest.h"

#include "Veltrip/Archives/ArchivesFeature.h"

#include "VeltripCore/Archives/ZipTool.h"

#include <QWidget>

#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace veltrip {
namespace {

class ArchivesJobs : public testing::AppJobsTest {
protected:
    std::vector<std::string> listing(const std::string& archive) {
        return ZipTool::listEntries(archive, [](const std::string&) {}).entries;
    }
};

TEST_F(ArchivesJobs, CompressMakesRevealsAndReportsTheArchive) {
    writeFile(path("work/Photos/a.jpg"), "a");
    writeFile(path("work/Photos.zip"), "older");
    // The target folder does not exist: the first item's folder takes the archive. The outside item
    // cannot go in and is named in the log.
    send(VTCommand::Verb::archiveCompress, {path("work/Photos/"), path("elsewhere/x")}, path("missing"));

    EXPECT_EQ(listing(path("work/Archive.zip")), (std::vector<std::string>{"Photos/", "Photos/a.jpg"}));
    EXPECT_EQ(readFile(path("work/Photos.zip")), "older");
    EXPECT_EQ(listFolder(path("work")), (std::vector<std::string>{"Archive.zip", "Photos", "Photos.zip"}));
    EXPECT_TRUE(logged("archiveCompress: left out 1 item(s) not inside " + path("work") + ": [\"" +
                       path("elsewhere/x") + "\"]"));
    EXPECT_TRUE(
        logged("archiveCompress: archives: compress 2 item(s) \u2192 Archive.zip dir=" + path("work")));
    EXPECT_TRUE(logged("KW_OP compress completed Archive.zip -> " + path("work/Archive.zip")));
    EXPECT_TRUE(logged("KW_OP compress DONE 1/1 completed"));
    EXPECT_EQ(workspace_.reveals(), (std::vector<std::vector<std::string>>{{path("work/Archive.zip")}}));
    auto& hud = delegate().jobSteps().resultHUDWindowController();
    EXPECT_TRUE(hud.isVisible());
    EXPECT_FALSE(hud.undoButtonVisible());
    EXPECT_TRUE(history().empty());
}

TEST_F(ArchivesJobs, CompressInputsThatCannotWorkAreLoggedAndIgnored) {
    writeFile(path("work/file.txt"), "f");
    send(VTCommand::Verb::archiveCompress, {" ", ""}, std::nullopt);
    EXPECT_TRUE(logged("archiveCompress: no source paths, ignored"));
    send(VTCommand::Verb::archiveCompress, {path("gone/x")}, std::nullopt);
    EXPECT_TRUE(logged("archiveCompress: destination " + path("gone") + " is not a directory, ignored"));
    send(VTCommand::Verb::archiveCompress, {path("work")}, path("work"));
    EXPECT_TRUE(logged("archiveCompress: no items inside " + path("work") + ", nothing to compress"));
    EXPECT_EQ(listFolder(path("work")), std::vector<std::string>{"file.txt"});
    EXPECT_TRUE(workspace_.reveals().empty());
}

TEST_F(ArchivesJobs, CancelStopsZipAndLeavesNoArchive) {
    // Enough incompressible data that zip is still at work when Cancel comes.
    std::mt19937_64 random(7);
    std::string block(1 << 20, '\0');
    for (int file = 0; file < 40; ++file) {
        for (auto& byte : block)
            byte = static_cast<char>(random());
        writeFile(path("work/big/" + std::to_string(file) + ".bin"), block);
    }
    delegate().process(VTCommand(VTCommand::Verb::archiveCompress, {path("work/big")}, std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, "CMD", Date::now()));
    auto& panel = delegate().jobSteps().transferProgressWindowController();
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return panel.window().isVisible(); }, std::chrono::seconds(30)));
    EXPECT_EQ(panel.titleText(), "Compress in progress");
    panel.cancel();
    finishJobs();

    EXPECT_EQ(listFolder(path("work")), std::vector<std::string>{"big"});
    EXPECT_TRUE(logged("KW_OP compress cancel requested"));
    EXPECT_TRUE(logged("KW_OP compress cancelled big.zip -> -"));
    EXPECT_TRUE(workspace_.reveals().empty());
}

} // namespace
} // namespace veltrip
