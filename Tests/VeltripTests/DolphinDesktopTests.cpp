// The Shelf and the keyboard shuttle with Dolphin as the file manager, on an X11 desktop the test
// starts itself. Dolphin names a window's folder in its title only with a setting of its settings
// file on, which it reads when it starts; and it runs a process per window opened from outside, of
// which only the first owns org.freedesktop.FileManager1.
#include "AppOnDesktopTest.h"
#include "AppProcess.h"
#include "SelectionReads.h"

#include "Veltrip/SetupHealth/SetupHealthFeature.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/SetupHealth/KdeConfigText.h"
#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"
#include "VeltripDesktop/FileManagerTitleSetting.h"
#include "VeltripDesktop/FinderAutomation.h"
#include "VeltripPlatform/ProcessProgram.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

namespace veltrip {
namespace {

using Strings = std::vector<std::string>;

constexpr std::uint32_t controlL = 0xffe3, altL = 0xffe9;

class DolphinDesktopTest : public testing::AppOnDesktopTest {
protected:
    void SetUp() override {
        TempHome::SetUp();
        startApp({.screens = {"1600x1000x24"}, .windowManager = true},
                 testing::XDesktop::FileManager::dolphin);
    }
    Strings staged() {
        Strings paths;
        for (const auto& item : shelf().model().items())
            paths.push_back(item.path);
        return paths;
    }
    static std::optional<int> processOf(FinderHost::WindowID window) {
        const auto found =
            testing::runProcess({"/usr/bin/xdotool", "getwindowpid", std::to_string(window)}).output;
        if (found.empty())
            return std::nullopt;
        return std::stoi(found);
    }
    // Selects everything in the front window with Ctrl+A, as a user does, until the window's selection
    // reads as `expected`. Dolphin lists a folder again after files arrive in it, and a Ctrl+A typed
    // while that list is still empty selects nothing, so the keys go again until the list is there.
    bool selectAllUntilRead(const Strings& expected) {
        return testing::readsSelection(expected, [this] { desktop_->typeChord({controlL, 'a'}); });
    }
    static std::optional<int> serviceOwner() {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (!bus->isServiceRegistered("org.freedesktop.FileManager1").value())
            return std::nullopt;
        return static_cast<int>(bus->servicePid("org.freedesktop.FileManager1").value());
    }
    // Ends every Dolphin process with a window, as a user closes them all, and waits until none
    // owns the file-manager service.
    bool quitDolphin() {
        std::set<int> processes;
        for (const auto window : host_->windows())
            if (const auto process = processOf(window))
                processes.insert(*process);
        for (const int process : processes)
            ::kill(process, SIGTERM);
        return testing::pumpUntil([] { return !serviceOwner(); });
    }
};

TEST_F(DolphinDesktopTest, SetupHealthTurnsTheTitlesOnThenEveryWindowOpenedFromOutsideGivesItsFolder) {
    for (const char* folder : {"A", "B", "C"})
        std::filesystem::create_directories(path(folder));
    writeFile(path("one.txt"), "one");
    writeFile(path("two.txt"), "two");
    writeFile(path("B/b.txt"), "b");
    // Settings of the user's own, which turning the title setting on keeps.
    const std::string settings = "[MainWindow]\nMenuBar=Disabled\n\n[General]\nVersion=202\n";
    writeFile(path("home/.config/dolphinrc"), settings);
    stage(path("one.txt"));

    // The setting off: Dolphin names no folder, and the Shelf says it cannot read one.
    showFolder(path("A"));
    ASSERT_TRUE(newFrontWindowWithRoom({})) << "Dolphin showed no window";
    ASSERT_TRUE(testing::pumpUntil([&] { return shelf().model().finderFolderBlocked(); }))
        << "the Shelf never found the folder blocked";
    EXPECT_FALSE(shelf().model().activeDestination().has_value());
    const SetupHealthRawStatus raw = delegate_->setupHealth().runtime().rawStatus();
    EXPECT_EQ(raw.fileManager.name, "Dolphin");
    EXPECT_EQ(raw.automation, AutomationPermissionStatus::denied);
    const SetupHealthItem automation = SetupHealthPolicy::snapshot(raw).items[3];
    ASSERT_EQ(automation.actionTitle, "Set Up Dolphin");
    EXPECT_NE(automation.detail.find("Dolphin must be restarted to take it"), std::string::npos)
        << automation.detail;

    // Setup Health's button writes the setting as Dolphin does, keeping the rest of the file.
    delegate_->setupHealth().handleSetupHealthAction(automation);
    ASSERT_TRUE(
        testing::pumpUntil([&] { return FileManagerTitleSetting::isOn(FileManagerKind::dolphin) == true; }));
    // (Dolphin writes the file again as it likes, with settings of its own.)
    const std::string written = readFile(path("home/.config/dolphinrc"));
    EXPECT_EQ(KdeConfigText::value(written, "MainWindow", "MenuBar"), "Disabled") << written;
    EXPECT_EQ(KdeConfigText::value(written, "General", "Version"), "202") << written;
    EXPECT_EQ(KdeConfigText::boolValue(written, "General", "ShowFullPathInTitlebar"), true) << written;
    EXPECT_EQ(DBusFinderAutomation().status(false), AutomationPermissionStatus::granted);

    // Dolphin restarted: the bus starts it again for the next window, which names its folder.
    ASSERT_TRUE(quitDolphin()) << "Dolphin did not quit";
    showFolder(path("B"));
    const auto windowB = newFrontWindowWithRoom({});
    ASSERT_TRUE(windowB) << "Dolphin showed no window after its restart";
    ASSERT_TRUE(testing::pumpUntil([&] { return destinationIs(path("B")); })) << "the Shelf never took B";
    const auto owner = serviceOwner();
    ASSERT_TRUE(owner);

    // A second window opened from outside comes from a process of its own; it is Dolphin's all the
    // same, and the Shelf moves beside it and takes its folder.
    showFolder(path("C"));
    const auto windowC = newFrontWindowWithRoom({*windowB});
    ASSERT_TRUE(windowC) << "the Shelf did not follow Dolphin's second window";
    const auto processC = processOf(*windowC);
    ASSERT_TRUE(processC);
    EXPECT_NE(*processC, *owner) << "Dolphin opened the second window in the owner's process";
    EXPECT_EQ(ProcessProgram::name(*processC), "dolphin");
    ASSERT_TRUE(testing::pumpUntil([&] { return destinationIs(path("C")); })) << "the Shelf never took C";

    // Move Here puts the staged file into the front window's folder.
    shelf().model().onMoveHere();
    ASSERT_TRUE(testing::pumpUntil([&] { return exists(path("C/one.txt")); }));
    EXPECT_FALSE(exists(path("one.txt")));
    ASSERT_TRUE(testing::pumpUntil([&] { return shelf().model().items().empty(); }));

    // So does the drop key.
    stage(path("two.txt"));
    delegate_->shelf().setKeyboardShuttleEnabled(true);
    ASSERT_TRUE(testing::logged("shuttle: enabled (3 hotkeys registered)"));
    desktop_->typeChord({controlL, altL, 'd'});
    ASSERT_TRUE(
        testing::pumpUntil([&] { return testing::logged("shuttle: dropping 1 item(s) into " + path("C")); }));
    ASSERT_TRUE(testing::pumpUntil([&] { return exists(path("C/two.txt")) && !exists(path("two.txt")); }));
    ASSERT_TRUE(testing::pumpUntil([&] { return shelf().model().items().empty(); }));

    // The stage key stages every item selected in the front window, not the owner's window's.
    testing::runProcess({"/usr/bin/xdotool", "windowactivate", "--sync", std::to_string(*windowC)});
    ASSERT_TRUE(testing::pumpUntil([&] {
        return testing::runProcess({"/usr/bin/xdotool", "getactivewindow"}).output ==
               std::to_string(*windowC) + "\n";
    }));
    ASSERT_TRUE(selectAllUntilRead({path("C/one.txt"), path("C/two.txt")}))
        << "Dolphin's window never had both files selected";
    desktop_->typeChord({controlL, altL, 's'});
    ASSERT_TRUE(testing::pumpUntil([&] { return testing::logged("shuttle: staged 2 item(s) to Shelf"); }))
        << "the front window's selection was not staged whole; the log's last lines:\n"
        << testing::lastLogLines();
    EXPECT_EQ(staged(), (Strings{path("C/one.txt"), path("C/two.txt")}));
}

} // namespace
} // namespace veltrip
