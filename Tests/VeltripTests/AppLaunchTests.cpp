// The app as a real process: launch order, the queue drained at launch and on every doorbell, and
// the one-agent-per-user rule.
#include "AppProcess.h"
#include "ProgramPaths.h"
#include "TempHome.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/History/ActivityHistoryStore.h"
#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripCore/StoredLists/ShelfSets.h"

#include "VeltripCore/SetupHealth/AutostartEntry.h"

#include "VeltripPlatform/AppInstance.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/InstallLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>

namespace veltrip {
namespace {

using testing::AppProcess;
using testing::countInLog;
using testing::lastLogLines;
using testing::logged;
using testing::logMessages;
using testing::waitForLog;

VTCommand command(VTCommand::Verb verb, std::string id, double unixSeconds,
                  std::vector<std::string> paths = {}, std::optional<std::string> target = std::nullopt) {
    return VTCommand(verb, std::move(paths), std::move(target), std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt, std::move(id), Date::fromUnix(unixSeconds));
}

class AppLaunch : public testing::TempHome {};

// Thunar's actions file holding only a Veltrip action with `command`.
std::string thunarActionsRunning(const std::string& command) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<name>Veltrip</name>\n"
           "\t<unique-id>com.olvane.veltrip.Extension</unique-id>\n\t<command>" +
           command + "</command>\n</action>\n</actions>\n";
}

TEST_F(AppLaunch, LogsItsStepsInOrderAndDispatchesWhatWaitedBeforeTheMenus) {
    DefaultsSuite(SharedPaths::groupSettingsSuite).set("defaultConflictResolution", std::string("replace"));
    EXPECT_TRUE(CommandIO::enqueueFromExtension(command(VTCommand::Verb::ping, "WAITING", 1'700'000'000)).ok);
    // No open-in tool on the app's PATH, so the published availability does not depend on the machine.
    EXPECT_TRUE(FileWrite::makeFolders(path("bin")).ok);
    setenv("PATH", path("bin").c_str(), 1);
    unsetenv("TERMINAL");

    AppProcess app;
    ASSERT_TRUE(waitForLog("setup health: show requested"));

    const std::vector<std::string> expected{
        "agent started (pid " + std::to_string(app.pid()) + ")",
        "app-group container available at " + *SharedPaths::appGroupQueueDir(),
        "migrated legacy conflict preference replace -> prompt every time",
        "favorites: []",
        "open tools availability: terminal=false iterm=false editor=false",
        "updater: none, updates come from the package manager",
        "RECV verb=ping target=- kind=- paths=[]",
        "drain: unhandled verb=ping, no-op (slice not landed)",
        "shelf drop native: registered file/image dragging destination",
        "shelf: there is no X11 display to see the file manager's windows on; the Shelf floats on its own",
        "status item: no system tray yet; the icon appears when one starts, and Veltrip stays reachable "
        "through the file manager's Veltrip menu",
        "setup health: window shown",
        "setup health: show requested",
    };
    // The window's first reading lands later, on its own time.
    auto messages = logMessages();
    messages.erase(std::find(messages.begin(), messages.end(), "setup health: show requested") + 1,
                   messages.end());
    // Where the hidden Shelf would go is the Shelf's own business.
    std::erase_if(messages, [](const std::string& line) { return line.starts_with("shelf attach: "); });
    EXPECT_EQ(messages, expected);
    EXPECT_FALSE(Preferences::defaults().contains("defaultConflictResolution"));
}

TEST_F(AppLaunch, SaysSoWhenThereIsNoGroupContainerAndReadsTheFallbackQueue) {
    setenv("VELTRIP_NO_GROUP_CONTAINER", "1", 1);
    EXPECT_TRUE(
        CommandIO::enqueueFromExtension(command(VTCommand::Verb::ping, "FALLBACK", 1'700'000'000)).ok);

    AppProcess app;
    ASSERT_TRUE(waitForLog("drain: unhandled verb=ping"));
    const auto messages = logMessages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[1], "app-group container UNAVAILABLE — will read extension own-container fallback");
    EXPECT_EQ(countInLog("RECV verb=ping"), 1);
}

TEST_F(AppLaunch, SeedsTheFavouritesThatExistOnFirstUseAndKeepsThemAfterwards) {
    EXPECT_TRUE(FileWrite::makeFolders(path("home/Desktop")).ok);
    EXPECT_TRUE(FileWrite::makeFolders(path("home/Downloads")).ok);
    {
        AppProcess app;
        ASSERT_TRUE(waitForLog("favorites: "));
    }
    const std::string seeded =
        "favorites: [\"Desktop=" + path("home/Desktop") + "\", \"Downloads=" + path("home/Downloads") + "\"]";
    EXPECT_EQ(countInLog(seeded), 1);

    // A later launch keeps the list as it is, even with a Documents folder now there.
    EXPECT_TRUE(FileWrite::makeFolders(path("home/Documents")).ok);
    AppProcess again;
    ASSERT_TRUE(waitForLog("favorites: ", 2));
    EXPECT_EQ(countInLog(seeded), 2);
}

TEST_F(AppLaunch, DispatchesQueuedCommandsInCreationOrder) {
    EXPECT_TRUE(CommandIO::enqueueFromExtension(
                    command(VTCommand::Verb::copyReference, "THIRD", 1'700'000'300, {"/c"}))
                    .ok);
    EXPECT_TRUE(
        CommandIO::enqueueFromExtension(command(VTCommand::Verb::ping, "FIRST", 1'700'000'100, {"/a"})).ok);
    EXPECT_TRUE(
        CommandIO::enqueueFromExtension(command(VTCommand::Verb::openHere, "SECOND", 1'700'000'200, {"/b"}))
            .ok);

    AppProcess app;
    ASSERT_TRUE(waitForLog("setup health: show requested"));

    std::vector<std::string> dispatched;
    for (const auto& message : logMessages()) {
        for (const char* prefix : {"RECV ", "drain: ", "openHere", "copyReference"}) {
            if (message.rfind(prefix, 0) == 0)
                dispatched.push_back(message);
        }
    }
    const std::vector<std::string> expected{
        "RECV verb=ping target=- kind=- paths=[\"/a\"]",
        "drain: unhandled verb=ping, no-op (slice not landed)",
        "RECV verb=openHere target=- kind=- paths=[\"/b\"]",
        "openHere: /b is not an existing directory, ignored",
        "RECV verb=copyReference target=- kind=- paths=[\"/c\"]",
        "copyReference: no kind or no paths, ignored",
    };
    EXPECT_EQ(dispatched, expected);
}

TEST_F(AppLaunch, DrainsACommandTheMenuProgramSendsWhileItRuns) {
    AppProcess app;
    ASSERT_TRUE(waitForLog("setup health: show requested"));

    EXPECT_TRUE(CommandIO::enqueueFromExtension(
                    command(VTCommand::Verb::ping, "LIVE", 1'700'000'000, {"/home/a \"b\"", "/x\ny"}))
                    .ok);
    ASSERT_TRUE(waitForLog("drain: unhandled verb=ping"));

    // Setup Health, open since launch, may log between two drains: the command's line is the one
    // right before its handler's.
    const auto messages = logMessages();
    const auto handled = std::find_if(messages.begin(), messages.end(), [](const std::string& message) {
        return message.starts_with("drain: unhandled verb=ping");
    });
    ASSERT_NE(handled, messages.begin());
    ASSERT_NE(handled, messages.end());
    EXPECT_EQ(*std::prev(handled),
              "RECV verb=ping target=- kind=- paths=[\"/home/a \\\"b\\\"\", \"/x\\ny\"]");
    EXPECT_TRUE(testing::TempHome::listFolder(*SharedPaths::appGroupQueueDir()).empty());
}

TEST_F(AppLaunch, SecondStartHandsTheReopenToTheRunningAgentAndLeaves) {
    // Setup Health was seen before, so the agent starts with no window.
    Preferences::setHasShownSetupHealth(true);
    EXPECT_FALSE(AppInstance::isRunning(SharedPaths::appBundleID));
    AppProcess app;
    ASSERT_TRUE(waitForLog("updater: none"));
    EXPECT_TRUE(AppInstance::isRunning(SharedPaths::appBundleID));

    const auto second = testing::runProcess({VELTRIP_APP_BINARY});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(countInLog("agent already running, reopen handed over"), 1);
    // No window is visible, so the running agent answers the reopen with Setup Health.
    EXPECT_TRUE(waitForLog("setup health: show requested"));
    EXPECT_EQ(countInLog("agent started"), 1);

    EXPECT_TRUE(app.stop());
    EXPECT_FALSE(AppInstance::isRunning(SharedPaths::appBundleID));
}

// A user who installed the Thunar action with an older version, whose command let a folder's name
// reach the shell, gets the current one by starting the app; nothing to reinstall.
TEST_F(AppLaunch, RewritesAnOlderThunarActionOfItsMenuProgramOnStart) {
    Preferences::setHasShownSetupHealth(true);
    const std::string app = VELTRIP_APP_BINARY;
    const std::string extension = app.substr(0, app.rfind('/') + 1) + "veltrip-extension";
    const std::string actions = path("home/.config/Thunar/uca.xml");
    writeFile(actions, thunarActionsRunning(extension + " --kind items --target %d -- %F"));

    AppProcess agent;
    ASSERT_TRUE(waitForLog("setup health: file-manager entry updated to this version: " + actions));
    const std::string rewritten = readFile(actions);
    EXPECT_EQ(rewritten.find("%d"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("<command>" + extension + " --kind auto -- %F</command>"), std::string::npos)
        << rewritten;
}

// A home an older version set up, its container and settings named after the group identifier: the
// first start moves them to their readable names once, and nothing stored is lost; a command an
// older menu program queued before the start, or drops in its own queue afterwards, still arrives.
TEST_F(AppLaunch, MovesWhatAnOlderVersionKeptUnderTheGroupIdentifierOverOnce) {
    const std::string olderContainer = path("home/.local/share/R3XW7QD2KP.group.com.olvane.veltrip");
    const std::string olderSettings = path("home/.config/veltrip/R3XW7QD2KP.group.com.olvane.veltrip.json");
    ASSERT_TRUE(DefaultsSuite(SharedPaths::appGroupID).set("showInMenuBar", false));
    ASSERT_EQ(DefaultsSuite(SharedPaths::appGroupID).filePath(), olderSettings);
    // Until then the app's stores read and write the older file, as the older version did.
    Preferences::setHasShownSetupHealth(true);
    ASSERT_TRUE(Favorites::saveRecords({{"F1", "Work", path("home")}}));
    ASSERT_TRUE(ShelfSets::save(
        {ShelfSets::ShelfSet("S1", "Set", {path("home")}, Date::fromUnix(1), Date::fromUnix(1))}));
    ASSERT_FALSE(Shelf::save({Shelf::Item(path("home"), "I1", Date::fromUnix(1))}, Shelf::storeURL()));
    ActivityHistoryStore(ActivityHistoryStore::defaultPath())
        .save({ActivityHistory::Entry{"H1",
                                      ActivityHistory::OperationKind::copy,
                                      path("home"),
                                      Date::fromUnix(1),
                                      Date::fromUnix(2),
                                      {}}});
    ASSERT_TRUE(CommandIO::write(command(VTCommand::Verb::ping, "BEFORE", 1'700'000'000),
                                 olderContainer + "/queue", {})
                    .ok);
    ASSERT_EQ(SharedPaths::extensionWriteQueueDir(), olderContainer + "/queue");

    {
        AppProcess app;
        ASSERT_TRUE(waitForLog("RECV verb=ping")) << lastLogLines();
        EXPECT_TRUE(logged("names: moved the group container from " + olderContainer + " to " +
                           path("home/.local/share/veltrip")));
        EXPECT_TRUE(logged("names: moved the settings from " + olderSettings + " to " +
                           path("home/.config/veltrip/settings.json")));
        EXPECT_FALSE(testing::TempHome::exists(olderContainer));
        EXPECT_FALSE(testing::TempHome::exists(olderSettings));
        EXPECT_FALSE(testing::TempHome::exists(olderSettings + ".lock"));
        EXPECT_EQ(SharedPaths::extensionWriteQueueDir(), path("home/.local/share/veltrip/queue"));

        // A menu program of the older version still writes where it always did.
        ASSERT_TRUE(CommandIO::write(command(VTCommand::Verb::ping, "AFTER", 1'700'000'001),
                                     olderContainer + "/queue", {})
                        .ok);
        CommandIO::ringDoorbell();
        EXPECT_TRUE(waitForLog("RECV verb=ping", 2)) << lastLogLines();
    }
    EXPECT_FALSE(Preferences::showInMenuBarEnabled());
    EXPECT_TRUE(Preferences::hasShownSetupHealth());
    ASSERT_EQ(Favorites::loadRecords().size(), 1u);
    EXPECT_EQ(Favorites::loadRecords()[0].label, "Work");
    ASSERT_EQ(ShelfSets::load().size(), 1u);
    EXPECT_EQ(ShelfSets::load()[0].name, "Set");
    EXPECT_EQ(Shelf::load(Shelf::storeURL()).size(), 1u);
    ASSERT_EQ(ActivityHistoryStore(ActivityHistoryStore::defaultPath()).load().size(), 1u);

    // Once: the next start finds nothing left to move.
    AppProcess again;
    ASSERT_TRUE(waitForLog("agent started", 2));
    EXPECT_EQ(countInLog("names: moved"), 2);
}

// Started over ssh or from a text console: one line that says what is missing, exit 1, and no agent
// that would keep the next start from the desktop away.
TEST_F(AppLaunch, WithoutADisplayItSaysSoInOneLineAndEnds) {
    const auto started = testing::runProcess(
        {VELTRIP_APP_BINARY}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
    EXPECT_EQ(started.exitCode, 1);
    EXPECT_EQ(started.output, "Veltrip needs an X11 or Wayland desktop session: neither DISPLAY nor "
                              "WAYLAND_DISPLAY is set.\n");
    EXPECT_EQ(countInLog("agent started"), 0);
}

// Installed (make install, the package), the agent takes over at its start the entries that run
// another copy, such as the build folder they were set up from, and those whose program is gone.
TEST_F(AppLaunch, AnInstalledAgentTakesTheEntriesOverAtItsStart) {
    Preferences::setHasShownSetupHealth(true);
    // The installed tree: the agent and the menu program in bin/, the pop-up program in its helper
    // folder. The agent is the build's own binary under another name.
    const std::string bin = path("prefix/bin");
    const std::string helpers = bin + "/" + std::string(InstallLayout::helperFolderFromPrograms());
    ASSERT_TRUE(FileWrite::makeFolders(helpers).ok);
    const std::string installedApp = std::filesystem::canonical(bin).string() + "/veltrip";
    std::error_code linked;
    std::filesystem::create_hard_link(VELTRIP_APP_BINARY, installedApp, linked);
    if (linked)
        std::filesystem::copy_file(VELTRIP_APP_BINARY, installedApp);
    const std::string installedExtension = std::filesystem::canonical(bin).string() + "/veltrip-extension";
    for (const auto& stub : {installedExtension, helpers + "/" + InstallLayout::popupProgramName}) {
        writeFile(stub, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(stub.c_str(), 0755), 0);
    }
    ASSERT_TRUE(InstallLayout::isInstalled(installedApp));

    const std::string buildApp = VELTRIP_APP_BINARY;
    const std::string buildExtension = buildApp.substr(0, buildApp.rfind('/') + 1) + "veltrip-extension";
    const std::string actions = path("home/.config/Thunar/uca.xml");
    writeFile(actions, thunarActionsRunning(buildExtension + " --kind auto -- %F"));
    const std::string gone = path("deleted/build/bin/veltrip");
    writeFile(AutostartEntry::path(), AutostartEntry::contents(gone));

    AppProcess agent({}, installedApp);
    ASSERT_TRUE(waitForLog("setup health: file-manager entry " + actions + " ran another copy of Veltrip, " +
                           buildExtension + "; it runs " + installedExtension + " now"))
        << testing::lastLogLines();
    ASSERT_TRUE(waitForLog("setup health: autostart entry " + AutostartEntry::path() + " ran " + gone +
                           ", which is gone; it runs " + installedApp + " now"))
        << testing::lastLogLines();
    EXPECT_NE(readFile(actions).find("<command>" + installedExtension + " --kind auto -- %F</command>"),
              std::string::npos);
    EXPECT_EQ(readFile(AutostartEntry::path()), AutostartEntry::contents(installedApp));
}

// The build's own agent leaves the entries of an installed copy alone: trying a build never points
// the user's menus into the build folder.
TEST_F(AppLaunch, AnAgentInTheBuildFolderLeavesAnotherCopysEntries) {
    Preferences::setHasShownSetupHealth(true);
    const std::string installed = path("prefix/bin/veltrip");
    writeFile(installed, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(installed.c_str(), 0755), 0);
    const std::string entry = AutostartEntry::contents(installed);
    writeFile(AutostartEntry::path(), entry);

    AppProcess agent;
    // Written after the entries were looked at.
    ASSERT_TRUE(waitForLog("shelf drop native:")) << testing::lastLogLines();
    EXPECT_EQ(countInLog("autostart entry"), 0) << testing::lastLogLines();
    EXPECT_EQ(readFile(AutostartEntry::path()), entry);
}

TEST_F(AppLaunch, ShowsSetupHealthForTheReopenArgumentEvenWhenShownBefore) {
    Preferences::setHasShownSetupHealth(true);
    AppProcess app({"--reopen-setup-health"});
    ASSERT_TRUE(waitForLog("setup health: show requested"));
    // Once only: a command handled afterwards finds no second showing.
    EXPECT_TRUE(CommandIO::enqueueFromExtension(command(VTCommand::Verb::ping, "AFTER", 1'700'000'000)).ok);
    ASSERT_TRUE(waitForLog("drain: unhandled verb=ping"));
    EXPECT_EQ(countInLog("setup health: show requested"), 1);
}

} // namespace
} // namespace veltrip
