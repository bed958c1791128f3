// What an older version named after the group identifier, moved to the names a user can read.
#include "TempHome.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/LegacyNames.h"
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/DefaultsSuite.h"
#include "VeltripPlatform/FileWrite.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

class LegacyNamesTest : public testing::TempHome {
protected:
    std::string olderContainer() const {
        return path("home/.local/share/R3XW7QD2KP.group.com.olvane.veltrip");
    }
    std::string container() const { return path("home/.local/share/veltrip"); }
    std::string olderSettings() const {
        return path("home/.config/veltrip/R3XW7QD2KP.group.com.olvane.veltrip.json");
    }
    std::string settings() const { return path("home/.config/veltrip/settings.json"); }
    std::string log() const { return exists(VTLog::logFilePath()) ? readFile(VTLog::logFilePath()) : ""; }
};

VTCommand ping(std::string id) {
    return VTCommand(VTCommand::Verb::ping, {"/x"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt, std::move(id), Date::fromUnix(1'700'000'000));
}

TEST_F(LegacyNamesTest, TheNamesSayWhatTheyAre) {
    EXPECT_EQ(SharedPaths::appGroupContainerDir(), container());
    EXPECT_EQ(SharedPaths::appGroupQueueDir(), container() + "/queue");
    EXPECT_EQ(Preferences::defaults().filePath(), settings());
    // The older version's queue is read too, after the current one.
    EXPECT_EQ(SharedPaths::appReadQueueDirs(),
              (std::vector<std::string>{container() + "/queue", olderContainer() + "/queue"}));
}

// Until an agent of this version has started, the menu program writes where the running (older)
// agent reads, and the settings are read where the older version kept them.
TEST_F(LegacyNamesTest, BeforeTheMoveTheOlderPlacesAreUsedAndAfterItTheNewOnes) {
    ASSERT_TRUE(DefaultsSuite(SharedPaths::appGroupID).set("showInMenuBar", false));
    ASSERT_TRUE(FileWrite::makeFolders(olderContainer() + "/queue", 0700).ok);
    EXPECT_EQ(SharedPaths::extensionWriteQueueDir(), olderContainer() + "/queue");
    EXPECT_EQ(Preferences::defaults().filePath(), olderSettings());
    EXPECT_FALSE(Preferences::showInMenuBarEnabled());
    ASSERT_TRUE(CommandIO::enqueueFromExtension(ping("waiting")).ok);

    LegacyNames::moveToCurrentNames();
    EXPECT_FALSE(exists(olderContainer()));
    EXPECT_FALSE(exists(olderSettings()));
    EXPECT_FALSE(exists(olderSettings() + ".lock"));
    EXPECT_EQ(listFolder(container() + "/queue").size(), 1u);
    EXPECT_EQ(SharedPaths::extensionWriteQueueDir(), container() + "/queue");
    EXPECT_EQ(Preferences::defaults().filePath(), settings());
    EXPECT_FALSE(Preferences::showInMenuBarEnabled());
    EXPECT_NE(log().find("names: moved the group container from " + olderContainer() + " to " + container()),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("names: moved the settings from " + olderSettings() + " to " + settings()),
              std::string::npos);
    const auto drained = CommandIO::drainForApp();
    ASSERT_EQ(drained.size(), 1u);
    EXPECT_EQ(drained[0].id, "waiting");
}

// Something under a current name is never replaced; the older item stays, and its queue is still
// drained.
TEST_F(LegacyNamesTest, WhatStandsUnderACurrentNameIsKept) {
    ASSERT_TRUE(DefaultsSuite(SharedPaths::groupSettingsSuite).set("showInMenuBar", true));
    ASSERT_TRUE(DefaultsSuite(SharedPaths::appGroupID).set("showInMenuBar", false));
    ASSERT_TRUE(FileWrite::makeFolders(container() + "/queue", 0700).ok);
    ASSERT_TRUE(CommandIO::write(ping("older"), olderContainer() + "/queue", {}).ok);

    LegacyNames::moveToCurrentNames();
    EXPECT_TRUE(exists(olderSettings()));
    EXPECT_TRUE(Preferences::showInMenuBarEnabled());
    EXPECT_EQ(log().find("names: moved"), std::string::npos) << log();
    const auto drained = CommandIO::drainForApp();
    ASSERT_EQ(drained.size(), 1u);
    EXPECT_EQ(drained[0].id, "older");
}

// A home that never held an older version is left as it is: nothing made under the older names.
TEST_F(LegacyNamesTest, AFreshHomeGetsNothingUnderTheOlderNames) {
    LegacyNames::moveToCurrentNames();
    EXPECT_FALSE(exists(olderContainer()));
    EXPECT_FALSE(exists(olderSettings()));
    EXPECT_FALSE(exists(olderSettings() + ".lock"));
    EXPECT_EQ(log(), "");
}

} // namespace
} // namespace veltrip
