#include "ProgramPaths.h"
#include "SmallVolume.h"
#include "TempHome.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/SharedPaths.h"

#include "VeltripPlatform/AppInstance.h"
#include "VeltripPlatform/InstallLayout.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::ProcessResult;
using testing::runProcess;

// The menu program installed in a folder of its own, beside a stand-in for the app (the test helper
// under the app's name), which tells the test through a FIFO when it has started.
class MenuProgramLaunchTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        folder = path("Docs");
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(path("bin"));
        std::filesystem::copy_file(VELTRIP_EXTENSION_BINARY, path("bin/veltrip-extension"));
        fifo = path("started");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fifoFd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fifoFd, 0);
    }

    void TearDown() override {
        // End the stand-ins this test started, by the ids they noted, and only those.
        std::istringstream pids(readFile(path("starts")));
        for (pid_t pid; pids >> pid;)
            ::kill(pid, SIGTERM);
        if (fifoFd >= 0)
            ::close(fifoFd);
        TempHome::TearDown();
    }

    void installApp() { std::filesystem::copy_file(VELTRIP_TEST_HELPER, path("bin/veltrip")); }

    ProcessResult choose(const std::string& item) {
        return runProcess({path("bin/veltrip-extension"), "--verbose", "--kind", "container", "--target",
                           folder, "--choose", item},
                          {{"VELTRIP_FAKE_APP_FIFO", fifo}, {"VELTRIP_FAKE_APP_STARTS", path("starts")}});
    }

    // What the stand-in said once it held the app's instance lock; empty when it did not start in time.
    std::string awaitStart() {
        std::string said;
        pollfd ready{fifoFd, POLLIN, 0};
        while (::poll(&ready, 1, 20000) > 0) {
            char buffer[64];
            ssize_t got = ::read(fifoFd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            said.append(buffer, std::size_t(got));
            if (said.ends_with('\n'))
                break;
        }
        return said;
    }

    std::size_t startCount() {
        std::istringstream pids(readFile(path("starts")));
        std::size_t count = 0;
        for (pid_t pid; pids >> pid;)
            ++count;
        return count;
    }

    std::string folder;
    std::string fifo;
    int fifoFd = -1;
};

TEST_F(MenuProgramLaunchTest, StartsTheAppOnceWhenItIsNotRunningAndNotAgainWhenItIs) {
    installApp();
    ASSERT_FALSE(AppInstance::isRunning(SharedPaths::appBundleID));

    const auto first = choose("Veltrip/Settings…");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("showPreferences\n"
                                "sendCommand: agent not running; launching to drain verb=showPreferences\n"),
              std::string::npos)
        << first.output;
    EXPECT_EQ(awaitStart(), "started\n");
    EXPECT_TRUE(AppInstance::isRunning(SharedPaths::appBundleID));

    const auto second = choose("Veltrip/Undo & Activity History…");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("showActivityHistory\n"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("sendCommand:"), std::string::npos) << second.output;

    const auto commands = CommandIO::drainForApp();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].verb, VTCommand::Verb::showPreferences);
    EXPECT_EQ(commands[1].verb, VTCommand::Verb::showActivityHistory);
    EXPECT_EQ(startCount(), 1u);
}

TEST_F(MenuProgramLaunchTest, WithoutTheAppBesideItTheCommandWaitsInTheQueue) {
    const auto result = choose("Veltrip/Find Duplicates…");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("duplicateScan target=" + folder +
                                 "\n"
                                 "sendCommand: agent not running; launching to drain verb=duplicateScan\n"
                                 "launchContainerApp: could not resolve container app from " +
                                 path("bin/veltrip") + "\n"),
              std::string::npos)
        << result.output;
    const auto commands = CommandIO::drainForApp();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].targetPath, folder);
    EXPECT_EQ(startCount(), 0u);
}

// The menu has closed and can show nothing: a command that cannot be queued (the data folder full) is
// a line in the system log with the reason and a failed exit, and the app is not started for it.
TEST_F(MenuProgramLaunchTest, ACommandThatCannotBeQueuedIsSaidAndFailsTheProgram) {
    testing::SmallVolume full(*SharedPaths::appGroupContainerDir(), 64 * 1024);
    if (!full.mounted())
        GTEST_SKIP() << "this machine lets no test mount a small volume";
    std::filesystem::create_directories(*SharedPaths::appGroupQueueDir());
    {
        std::FILE* filler = std::fopen((full.path() + "/filler").c_str(), "w");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    installApp();
    const auto result = choose("Veltrip/Find Duplicates…");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(
        result.output.find("sendCommand: could not queue verb=duplicateScan: No space left on device\n"),
        std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("launching to drain"), std::string::npos) << result.output;
    EXPECT_EQ(startCount(), 0u);
    EXPECT_TRUE(CommandIO::drainForApp().empty());
}

// A selection as large as a file manager hands over in one argument list (12,000 files with paths of
// 120 bytes, 1.5 MB as a command) arrives whole.
TEST_F(MenuProgramLaunchTest, ASelectionAsLargeAsAnArgumentListArrivesWhole) {
    const auto selected = emptyFilesWithPathsOf(path("Docs/" + std::string(60, 'd')), 12'000, 120);
    std::vector<std::string> command = {path("bin/veltrip-extension"), "--choose", "Veltrip/Move to Trash",
                                        "--"};
    ASSERT_EQ(selected.front().size(), 120u);
    command.insert(command.end(), selected.begin(), selected.end());
    const auto result = runProcess(command);
    EXPECT_EQ(result.exitCode, 0) << result.output.substr(0, 2000);

    const auto commands = CommandIO::drainForApp();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].verb, VTCommand::Verb::moveToTrash);
    EXPECT_EQ(commands[0].paths, selected);
}

// The selection as the file manager hands it over, bytes and all, reaches the queue exactly.
TEST_F(MenuProgramLaunchTest, APathThatIsNotUtf8IsSentByItsBytes) {
    const std::string odd = path("Docs/bad\xff.txt");
    const std::string plain = path("Docs/good1.txt");
    writeFile(odd, "odd");
    writeFile(plain, "plain");
    const auto selected = runProcess(
        {path("bin/veltrip-extension"), "--verbose", "--choose", "Veltrip/Move to Trash", "--", odd, plain});
    EXPECT_EQ(selected.exitCode, 0) << selected.output;
    EXPECT_NE(selected.output.find("moveToTrash count=2\n"), std::string::npos) << selected.output;

    const std::string oddFolder = path("Odd/\xfe");
    std::filesystem::create_directories(oddFolder);
    const auto targeted = runProcess({path("bin/veltrip-extension"), "--verbose", "--kind", "container",
                                      "--target", oddFolder, "--choose", "Veltrip/Find Duplicates…"});
    EXPECT_EQ(targeted.exitCode, 0) << targeted.output;

    const auto commands = CommandIO::drainForApp();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].verb, VTCommand::Verb::moveToTrash);
    EXPECT_EQ(commands[0].paths, (std::vector<std::string>{odd, plain}));
    EXPECT_EQ(commands[1].verb, VTCommand::Verb::duplicateScan);
    EXPECT_EQ(commands[1].targetPath, oddFolder);
    EXPECT_TRUE(exists(odd));
}

// Each refused command line says why, with the usage, on standard error (and in the system log), and
// neither queues a command nor starts the app; the file it names stays where it is.
TEST_F(MenuProgramLaunchTest, ARelativePathOrAStrayWordIsRefusedAndNothingIsSent) {
    installApp();
    writeFile(path("Docs/relative.txt"), "r");
    const std::string usage = "; usage: veltrip-extension [--kind items|container|sidebar|toolbar|auto]";
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--kind", "items", "--choose", "Veltrip/Move to Trash", "--", "relative.txt"},
         "\"relative.txt\" is not an absolute path"},
        {{"--kind", "items", "--choose", "Veltrip/Move to Trash", "stray", "--", folder + "/relative.txt"},
         "\"stray\" stands before --: paths go after --"},
        {{"--kind", "container", "--target", "Docs", "--choose", "Veltrip/Find Duplicates…"},
         "\"Docs\" is not an absolute path"},
    };
    for (const auto& [arguments, reason] : refused) {
        std::vector<std::string> command = {"/bin/sh", "-c",   "cd \"$1\" && shift && exec \"$@\"",
                                            "sh",      folder, path("bin/veltrip-extension")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto result = runProcess(command);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_NE(result.output.find("arguments refused, nothing sent: " + reason + usage), std::string::npos)
            << result.output;
    }
    EXPECT_TRUE(CommandIO::drainForApp().empty());
    EXPECT_EQ(startCount(), 0u);
    EXPECT_TRUE(exists(path("Docs/relative.txt")));
}

// Thunar runs its action in the folder it shows and hands a click on that folder's background the
// folder itself: the folder's own menu, with no Move to Trash for the folder being viewed.
TEST_F(MenuProgramLaunchTest, AutoGivesTheFoldersMenuForTheWorkingFolderAndTheItemsMenuOtherwise) {
    std::filesystem::create_directories(folder + "/sub");
    auto print = [&](const std::string& workingFolder, const std::string& selected) {
        return runProcess({"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", workingFolder,
                           path("bin/veltrip-extension"), "--print", "--kind", "auto", "--", selected});
    };
    const auto background = print(folder, folder);
    ASSERT_EQ(background.exitCode, 0) << background.output;
    const auto asContainer =
        runProcess({path("bin/veltrip-extension"), "--print", "--kind", "container", "--target", folder});
    EXPECT_EQ(background.output, asContainer.output);
    EXPECT_EQ(background.output.find("Move to Trash"), std::string::npos) << background.output;

    const auto selectedInParent = print(path(""), folder);
    ASSERT_EQ(selectedInParent.exitCode, 0) << selectedInParent.output;
    EXPECT_NE(selectedInParent.output.find("Move to Trash"), std::string::npos) << selectedInParent.output;
    // A link to the folder shown, selected in it, is an item too.
    ASSERT_EQ(::symlink(folder.c_str(), (folder + "/here").c_str()), 0);
    const auto link = print(folder, folder + "/here");
    EXPECT_NE(link.output.find("Move to Trash"), std::string::npos) << link.output;
    EXPECT_TRUE(CommandIO::drainForApp().empty());
}

TEST_F(MenuProgramLaunchTest, AMenuPathThatNamesNoItemIsAnErrorAndSendsNothing) {
    const auto result = choose("Veltrip/Copy to/Nowhere");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("veltrip-extension: no menu item \"Veltrip/Copy to\""), std::string::npos)
        << result.output;
    EXPECT_TRUE(CommandIO::drainForApp().empty());
}

TEST_F(MenuProgramLaunchTest, PrintNeedsNoDisplayAndSendsNothing) {
    const auto result = runProcess({path("bin/veltrip-extension"), "--print", "--kind", "toolbar"},
                                   {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "Veltrip\n"
                             "  Show Shelf  (tag 0)\n"
                             "  Shelf ▸\n"
                             "    Move Shelf Here  (tag 0, disabled)\n"
                             "    Copy Shelf Here  (tag 0, disabled)\n"
                             "    ----\n"
                             "    Save Current Folder as Destination  (tag 0, disabled)\n");
    EXPECT_TRUE(CommandIO::drainForApp().empty());
}

// The file manager waits for the menu program: printing and choosing must not pay for loading a
// toolkit, which only the popup program beside it needs.
TEST_F(MenuProgramLaunchTest, TheMenuProgramLoadsNoQt) {
    const auto loaded = runProcess({VELTRIP_EXTENSION_BINARY}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
    ASSERT_NE(loaded.output.find("libc.so"), std::string::npos) << loaded.output;
    EXPECT_EQ(loaded.output.find("libQt"), std::string::npos) << loaded.output;
}

TEST_F(MenuProgramLaunchTest, AMenuToShowWithoutThePopupProgramBesideItFailsClearly) {
    const auto result = runProcess({path("bin/veltrip-extension"), "--kind", "container", "--target", folder},
                                   {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("menu popup: cannot start " + path("bin/veltrip-extension-popup")),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(CommandIO::drainForApp().empty());
}

// Installed, the pop-up program lies in its helper folder beside bin/, not beside the menu program:
// a menu to be shown is handed over to it there, with the same arguments.
TEST_F(MenuProgramLaunchTest, AnInstalledMenuProgramHandsAMenuToThePopupProgramInItsHelperFolder) {
    const std::string helpers = path("bin/") + std::string(InstallLayout::helperFolderFromPrograms());
    ASSERT_TRUE(std::filesystem::create_directories(helpers));
    const std::string popup = helpers + "/" + InstallLayout::popupProgramName;
    writeFile(popup, "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > '" + path("popup-ran") + "'\n");
    ASSERT_EQ(::chmod(popup.c_str(), 0755), 0);

    const auto result = runProcess({path("bin/veltrip-extension"), "--kind", "container", "--target", folder},
                                   {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(readFile(path("popup-ran")), "[--kind]\n[container]\n[--target]\n[" + folder + "]\n");
}

} // namespace
} // namespace veltrip
