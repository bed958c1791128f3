// The Shelf with Nemo and Thunar as the file manager, on an X11 desktop the test starts itself:
// Xvfb, openbox, a session bus of its own that starts the one file manager under test for
// org.freedesktop.FileManager1. Neither tells its windows' folders over D-Bus; both name them in
// their window titles once their full-path preference is on, which Setup Health's Automation
// button turns on.
#include "AppOnDesktopTest.h"
#include "AppProcess.h"
#include "NamedCase.h"

#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/SetupHealth/SetupHealthFeature.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"
#include "VeltripDesktop/FileManagerTitleSetting.h"
#include "VeltripDesktop/FinderAutomation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace veltrip {
namespace {

using testing::PrintTo;

struct FileManagerCase {
    const char* name;
    testing::XDesktop::FileManager fileManager;
    FileManagerKind kind;
};

class FileManagerFolderDesktopTest : public testing::AppOnDesktopTest,
                                     public ::testing::WithParamInterface<FileManagerCase> {
protected:
    void SetUp() override {
        TempHome::SetUp();
        startApp({.screens = {"1600x1000x24"}, .windowManager = true}, GetParam().fileManager);
    }
};

TEST_P(FileManagerFolderDesktopTest, SetupHealthLetsTheShelfReadTheFolderThenMoveHereAndTheDropKeyUseIt) {
    const FileManagerKind kind = GetParam().kind;
    std::filesystem::create_directories(path("A"));
    std::filesystem::create_directories(path("B"));
    writeFile(path("one.txt"), "one");
    writeFile(path("two.txt"), "two");
    stage(path("one.txt"));

    // With the preference off the folder cannot be read: the Shelf says so instead of staying silent.
    showFolder(path("A"));
    const auto windowA = newFrontWindowWithRoom({});
    ASSERT_TRUE(windowA) << "the file manager showed no window";
    ASSERT_TRUE(testing::pumpUntil([&] { return shelf().model().finderFolderBlocked(); }))
        << "the Shelf never found the folder blocked";
    EXPECT_FALSE(shelf().model().activeDestination().has_value());
    EXPECT_EQ(FileManagerTitleSetting::isOn(kind), false);
    const SetupHealthRawStatus raw = delegate_->setupHealth().runtime().rawStatus();
    EXPECT_EQ(raw.automation, AutomationPermissionStatus::denied);

    // Setup Health's Automation button turns the preference on.
    EXPECT_EQ(raw.fileManager, FileManagerOwner::nameOf(kind));
    const SetupHealthItem automation = SetupHealthPolicy::snapshot(raw).items[3];
    ASSERT_EQ(automation.actionTitle, "Set Up " + FileManagerOwner::nameOf(kind).name);
    delegate_->setupHealth().handleSetupHealthAction(automation);
    ASSERT_TRUE(testing::pumpUntil([&] { return FileManagerTitleSetting::isOn(kind) == true; }));
    EXPECT_EQ(DBusFinderAutomation().status(false), AutomationPermissionStatus::granted);

    // A window opened now names its folder; the Shelf takes it and moves into it.
    showFolder(path("B"));
    ASSERT_TRUE(newFrontWindowWithRoom({*windowA}));
    ASSERT_TRUE(testing::pumpUntil([&] { return destinationIs(path("B")); }))
        << "the Shelf never took folder B";
    shelf().model().onMoveHere();
    ASSERT_TRUE(testing::pumpUntil([&] { return exists(path("B/one.txt")); }));
    EXPECT_FALSE(exists(path("one.txt")));
    ASSERT_TRUE(testing::pumpUntil([&] { return shelf().model().items().empty(); }));

    // The drop key puts the Shelf into the same front folder.
    stage(path("two.txt"));
    delegate_->shelf().setKeyboardShuttleEnabled(true);
    ASSERT_TRUE(testing::logged("shuttle: enabled (3 hotkeys registered)"));
    constexpr std::uint32_t controlL = 0xffe3, altL = 0xffe9;
    desktop_->typeChord({controlL, altL, 'd'});
    ASSERT_TRUE(
        testing::pumpUntil([&] { return testing::logged("shuttle: dropping 1 item(s) into " + path("B")); }));
    ASSERT_TRUE(testing::pumpUntil([&] { return exists(path("B/two.txt")); }));
    EXPECT_FALSE(exists(path("two.txt")));
}

INSTANTIATE_TEST_SUITE_P(FileManagers, FileManagerFolderDesktopTest,
                         ::testing::Values(FileManagerCase{"Nemo", testing::XDesktop::FileManager::nemo,
                                                           FileManagerKind::nemo},
                                           FileManagerCase{"Thunar", testing::XDesktop::FileManager::thunar,
                                                           FileManagerKind::thunar}),
                         testing::CaseName{});

} // namespace
} // namespace veltrip
