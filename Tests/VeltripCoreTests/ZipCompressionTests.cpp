#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipCompression.h"
#include "VeltripCore/Archives/ZipExtraction.h"
#include "VeltripCore/Archives/ZipTool.h"
#include "VeltripPlatform/FileSystem.h"

#include "EventCeiling.h"
#include "SmallVolume.h"
#include "TempHome.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace veltrip {
namespace {

using FileOpExecutor::FileOpReport;

// The processes this test started, as each of its threads' "children" list in /proc gives them: far
// quicker than reading every process on a busy machine, which takes longer than zip may run.
std::vector<pid_t> childrenOfThisProcess() {
    std::vector<pid_t> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        pid_t child = 0;
        while (list >> child)
            children.push_back(child);
    }
    return children;
}

// Until the process is stopped or has ended, as /proc shows its state.
void waitUntilHeld(pid_t process) {
    const auto deadline = std::chrono::steady_clock::now() + veltrip::testing::eventCeiling;
    for (;;) {
        std::ifstream file("/proc/" + std::to_string(process) + "/stat");
        std::string stat;
        std::getline(file, stat);
        const auto close = stat.rfind(')');
        const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 'X';
        if (state == 'T' || state == 'Z' || state == 'X' || std::chrono::steady_clock::now() > deadline)
            return;
        std::this_thread::yield();
    }
}

// zip's own temporary file ("zi" and six characters), anywhere below the folder.
bool hasZipTemporaryFile(const std::string& folder) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == 8 && name.starts_with("zi"))
            return true;
    }
    return false;
}

class ZipCompressionTest : public veltrip::testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        writeFile(dir() + "/-n", "dash");
        writeFile(dir() + "/folder/inner.txt", "inner");
        writeFile(dir() + "/folder/deeper/item.txt", "item");
        std::filesystem::create_directories(path("outside"));
        std::filesystem::create_symlink(path("outside"), dir() + "/link");
    }

    std::string dir() const { return path("work"); }

    Archives::CompressPlan plan(const std::vector<std::string>& items) const {
        return Archives::compressPlan(items, dir(), FileSystem::exists);
    }

    FileOpReport run(const Archives::CompressPlan& plan, std::function<bool()> shouldCancel = {}) {
        const auto names = ZipCompression::entryNames(plan);
        return ZipCompression::run(plan, names.names, shouldCancel,
                                   [&](const std::string& line) { log.push_back(line); });
    }

    std::vector<std::string> listing(const std::string& archive) {
        std::vector<std::string> names;
        for (const auto& entry : ZipTool::listEntries(archive, [](const std::string&) {}).entries)
            names.push_back(entry.name);
        return names;
    }

    std::vector<std::string> log;
};

TEST_F(ZipCompressionTest, EntryNamesAreRelativeAndTheItemsOutsideAreNamed) {
    const auto compress = plan({dir() + "/-n", dir() + "/folder/deeper", dir(), path("outside/x")});
    const auto names = ZipCompression::entryNames(compress);
    EXPECT_EQ(names.names, (std::vector<std::string>{"-n", "folder/deeper"}));
    EXPECT_EQ(names.leftOut, (std::vector<std::string>{dir(), path("outside/x")}));
}

TEST_F(ZipCompressionTest, DashedNamesAndLinksGoInAsThemselves) {
    const auto compress = plan({dir() + "/-n", dir() + "/link", dir() + "/folder/deeper"});
    const auto report = run(compress);
    EXPECT_EQ(report,
              (FileOpReport{"Archive.zip", dir() + "/Archive.zip", FileOpReport::Outcome::completed, {}}));
    EXPECT_EQ(listing(dir() + "/Archive.zip"),
              (std::vector<std::string>{"-n", "link", "folder/deeper/", "folder/deeper/item.txt"}));
    // Stored as a link: unpacked it is a link again, not the folder it points to.
    const auto unpacked = path("unpacked");
    std::filesystem::create_directories(unpacked);
    testing::runProcess({"/usr/bin/unzip", "-q", dir() + "/Archive.zip", "-d", unpacked});
    EXPECT_TRUE(std::filesystem::is_symlink(unpacked + "/link"));
    EXPECT_EQ(readFile(unpacked + "/-n"), "dash");
    EXPECT_EQ(listFolder(dir()), (std::vector<std::string>{"-n", "Archive.zip", "folder", "link"}));
}

// A name with a line feed goes into our own archive as it is; extracting that archive gives the file
// back under the name unzip writes, and says so.
TEST_F(ZipCompressionTest, ANameWithALineFeedRoundTrips) {
    writeFile(dir() + "/new\nline.txt", "two lines");
    const auto compress = plan({dir() + "/new\nline.txt"});
    ASSERT_EQ(run(compress).outcome, FileOpReport::Outcome::completed);
    const auto listed = ZipTool::listEntries(compress.archivePath, [](const std::string&) {});
    ASSERT_EQ(listed.entries.size(), 1u);
    EXPECT_EQ(listed.entries[0].name, "new^Jline.txt");

    const std::string back = path("back");
    std::filesystem::create_directories(back);
    ZipExtraction::Hooks hooks;
    hooks.log = [&](const std::string& line) { log.push_back(line); };
    const auto result = ZipExtraction::run(
        {compress.archivePath, back, listed.entries, Archives::ExtractPolicy::keepBoth, {}}, hooks);
    ASSERT_EQ(result.reports.size(), 1u);
    EXPECT_EQ(result.reports[0].outcome, FileOpReport::Outcome::completed);
    EXPECT_EQ(result.reports[0].destination, back + "/newline.txt");
    EXPECT_EQ(readFile(back + "/newline.txt"), "two lines");
    EXPECT_EQ(result.note, "\"new^Jline.txt\" was extracted as \"newline.txt\"");
}

TEST_F(ZipCompressionTest, AnArchiveThatAppearedMeanwhileStaysByteIdentical) {
    const auto compress = plan({dir() + "/folder"});
    ASSERT_EQ(compress.archiveName, "folder.zip");
    writeFile(dir() + "/folder.zip", "someone else's archive");
    const auto report = run(compress);
    EXPECT_EQ(report,
              (FileOpReport{"folder 2.zip", dir() + "/folder 2.zip", FileOpReport::Outcome::completed, {}}));
    EXPECT_EQ(readFile(dir() + "/folder.zip"), "someone else's archive");
    EXPECT_EQ(listing(dir() + "/folder 2.zip"),
              (std::vector<std::string>{"folder/", "folder/inner.txt", "folder/deeper/",
                                        "folder/deeper/item.txt"}));
    EXPECT_EQ(
        log,
        (std::vector<std::string>{
            "archiveCompress: name re-resolved folder.zip \u2192 folder 2.zip (destination changed since "
            "the plan)"}));
}

TEST_F(ZipCompressionTest, CancelAndFailureLeaveNoArchiveBehind) {
    const auto before = listFolder(dir());
    auto report = run(plan({dir() + "/folder"}), [] { return true; });
    EXPECT_EQ(report, (FileOpReport{"folder.zip", std::nullopt, FileOpReport::Outcome::cancelled, {}}));
    EXPECT_EQ(listFolder(dir()), before);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("archiveCompress: cancelled; removed partial .kw-zip-")) << log[0];

    // zip has nothing to do: the only item vanished after the plan.
    const auto vanished = plan({dir() + "/gone"});
    report = run(vanished);
    EXPECT_EQ(report,
              (FileOpReport{"gone.zip", std::nullopt, FileOpReport::Outcome::failed, "zip exited 12"}));
    EXPECT_EQ(listFolder(dir()), before);
    EXPECT_TRUE(log.back().starts_with("archiveCompress: failed status=12; removed partial .kw-zip-"))
        << log.back();
}

// zip removes its own temporary file when it is told to stop, but not when it dies: killed, or
// crashing in its own signal handler, which a stop at the wrong moment can make it do.
TEST_F(ZipCompressionTest, AZipThatDiesLeavesNothingOfItsOwnBehind) {
    std::mt19937 random(5);
    std::string noise(8 << 20, '\0');
    for (auto& byte : noise)
        byte = static_cast<char>(random());
    writeFile(dir() + "/folder/noise.bin", noise);
    const auto before = listFolder(dir());

    bool killed = false;
    const auto report = run(plan({dir() + "/folder"}), [&] {
        // Once zip has its temporary file, wherever it made it, it dies at once.
        if (!killed && hasZipTemporaryFile(dir())) {
            // Held still while its file is looked at again: on a loaded machine zip can finish between
            // the look and the kill, and a kill then reaches a zip that has already ended well.
            const auto children = childrenOfThisProcess();
            for (const pid_t child : children)
                ::kill(child, SIGSTOP);
            for (const pid_t child : children)
                waitUntilHeld(child);
            const bool stillWriting = hasZipTemporaryFile(dir());
            for (const pid_t child : children)
                killed = (stillWriting && ::kill(child, SIGKILL) == 0) || killed;
            for (const pid_t child : children)
                ::kill(child, SIGCONT);
        }
        return false;
    });
    ASSERT_TRUE(killed);
    EXPECT_EQ(report,
              (FileOpReport{"folder.zip", std::nullopt, FileOpReport::Outcome::failed, "zip exited 137"}));
    EXPECT_EQ(listFolder(dir()), before);
}

// Others may read the archive as they may read any file the user makes: zip keeps its private
// temporary file's mode when it writes that file outside the archive's own folder.
TEST_F(ZipCompressionTest, TheArchiveGetsTheModeOfANewFile) {
    const mode_t mask = ::umask(027);
    const auto report = run(plan({dir() + "/folder"}));
    ::umask(mask);
    ASSERT_EQ(report.outcome, FileOpReport::Outcome::completed);
    struct stat info {};
    ASSERT_EQ(::stat((dir() + "/folder.zip").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ZipCompressionTest, AFullDiskIsNamedAsSuch) {
    testing::SmallVolume volume(path("small"), 256 * 1024);
    if (!volume.mounted())
        GTEST_SKIP() << "no right to mount a small file system here";
    // Random bytes do not shrink: the archive needs about as much room again as the file.
    std::mt19937 random(11);
    std::string noise(160 * 1024, '\0');
    for (auto& byte : noise)
        byte = static_cast<char>(random());
    writeFile(volume.path() + "/Project/noise.bin", noise);
    const auto before = listFolder(volume.path());

    const auto compress =
        Archives::compressPlan({volume.path() + "/Project"}, volume.path(), FileSystem::exists);
    const auto report = ZipCompression::run(compress, ZipCompression::entryNames(compress).names, {},
                                            [&](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(report, (FileOpReport{"Project.zip", std::nullopt, FileOpReport::Outcome::failed,
                                    "Not enough disk space to write the archive"}));
    EXPECT_EQ(listFolder(volume.path()), before);
}

} // namespace
} // namespace veltrip
