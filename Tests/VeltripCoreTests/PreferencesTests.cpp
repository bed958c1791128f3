/*
 * Checks how settings are stored in and read back from the app group's suite, or the process
 * defaults when there is no group container. Tests write raw values through the suite and read
 * them through Preferences, or the other way round, which pins both the key names and the stored
 * form. The fixture builds on TempHome, and an environment variable turns the group container off
 * inside a test.
 */
#include "TempHome.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/SharedPaths.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using testing::TempHome;

class PreferencesTest : public TempHome {
protected:
    // Opens the suite anew at each call. It dereferences the optional unchecked, so it must not be
    // called while VELTRIP_NO_GROUP_CONTAINER is set.
    DefaultsSuite suite() { return *Preferences::appGroupSuite(); }
};

TEST_F(PreferencesTest, SwitchesThatDefaultToOnReadTrueOnlyWhenAbsent) {
    // Nothing is stored yet, so these four lines pin the defaults: the editor and menu bar
    // switches are on, the other two off.
    EXPECT_TRUE(Preferences::openAppUserEnabled(OpenAppKind::editor));
    EXPECT_TRUE(Preferences::showInMenuBarEnabled());
    EXPECT_FALSE(Preferences::keyboardShuttleEnabled());
    EXPECT_FALSE(Preferences::hasShownSetupHealth());

    // A stored false has to win over the default of true, so absence and false must not be treated
    // alike. The terminal switch has its own key and stays on.
    suite().set("openEditorEnabled", false);
    suite().set("showInMenuBar", false);
    EXPECT_FALSE(Preferences::openAppUserEnabled(OpenAppKind::editor));
    EXPECT_TRUE(Preferences::openAppUserEnabled(OpenAppKind::terminal));
    EXPECT_FALSE(Preferences::showInMenuBarEnabled());

    Preferences::setOpenAppUserEnabled(OpenAppKind::iterm, false);
    // Comparing with a boolean Value checks the stored type as well as the key that the iterm kind
    // maps to.
    EXPECT_EQ(suite().value("openITermEnabled"), DefaultsSuite::Value(false));
    Preferences::setKeyboardShuttleEnabled(true);
    Preferences::setHasShownSetupHealth(true);
    Preferences::setDidDismissSetupTips(true);
    EXPECT_TRUE(Preferences::keyboardShuttleEnabled());
    EXPECT_TRUE(Preferences::hasShownSetupHealth());
    EXPECT_TRUE(Preferences::didDismissSetupTips());
}

// A reader of several settings of one moment reads them from one snapshot: what is written after it
// was taken does not show through it, and a setting's stored form reads the same either way.
TEST_F(PreferencesTest, KeysReadASnapshotAsItStood) {
    // The stored forms are loose on purpose: the text "yes" reads as true and the integer 0 as
    // false, in the snapshot as in the live suite.
    suite().set("showInMenuBar", std::string("yes"));
    suite().set("setupHealthShown", std::int64_t(0));
    Preferences::setShelfPosition(ShelfDockGeometry::Position::left);
    // The order matters: the values above are written before the snapshot and changed after it, so
    // each read below tells which of the two it saw.
    const DefaultsSuite moment = suite().snapshot();

    Preferences::setShowInMenuBarEnabled(false);
    Preferences::setHasShownSetupHealth(true);
    Preferences::setShelfPosition(ShelfDockGeometry::Position::top);
    suite().remove("setupHealthShown");

    EXPECT_TRUE(Preferences::Keys::showInMenuBar.read(moment));
    EXPECT_FALSE(Preferences::Keys::setupHealthShown.read(moment));
    EXPECT_EQ(Preferences::Keys::shelfPosition.read(moment), ShelfDockGeometry::Position::left);
    // This key was not written at all, so a snapshot falls back to the setting's default just as
    // the suite does.
    EXPECT_TRUE(Preferences::Keys::openITermEnabled.read(moment));
    EXPECT_FALSE(Preferences::Keys::showInMenuBar.read(suite()));
    // The key was set to true and then removed, so this false is the default and not a stored
    // value.
    EXPECT_FALSE(Preferences::Keys::setupHealthShown.read(suite()));
    EXPECT_EQ(Preferences::Keys::shelfPosition.read(suite()), ShelfDockGeometry::Position::top);
}

TEST_F(PreferencesTest, ShelfPositionReadsRightForAnythingUnknown) {
    EXPECT_EQ(Preferences::shelfPosition(), ShelfDockGeometry::Position::right);
    // An unknown word falls back to right on reading, the same as a missing key.
    suite().set("shelfPosition", std::string("sideways"));
    EXPECT_EQ(Preferences::shelfPosition(), ShelfDockGeometry::Position::right);
    for (auto position : ShelfDockGeometry::allPositions) {
        Preferences::setShelfPosition(position);
        EXPECT_EQ(Preferences::shelfPosition(), position);
        // The stored text is what toString gives, so changing those words would make positions
        // saved earlier read as right.
        EXPECT_EQ(suite().string("shelfPosition"), std::string(toString(position)));
    }
}

TEST_F(PreferencesTest, FloatingPointNeedsBothCoordinates) {
    EXPECT_EQ(Preferences::shelfFloatingTopLeft(), std::nullopt);
    // With just X stored there is no point at all, rather than one with Y taken as 0.
    suite().set("shelfFloatingTopLeftX", 10.0);
    EXPECT_EQ(Preferences::shelfFloatingTopLeft(), std::nullopt);
    Preferences::setShelfFloatingTopLeft({12.5, -40});
    EXPECT_EQ(Preferences::shelfFloatingTopLeft(), (Point{12.5, -40}));
}

TEST_F(PreferencesTest, OpenAppAvailabilityFallsBackToTerminalOnlyWhenUnusable) {
    EXPECT_EQ(Preferences::storedOpenAppAvailability(), std::nullopt);
    // With nothing stored, the stored value is nullopt while the effective one is terminal alone;
    // the fields are terminal, iterm and editor in that order.
    EXPECT_EQ(Preferences::openAppAvailability(), (OpenAppAvailability{true, false, false}));

    Preferences::setOpenAppAvailability(OpenAppAvailability{false, true, true});
    EXPECT_EQ(Preferences::storedOpenAppAvailability(), (OpenAppAvailability{false, true, true}));
    auto bytes = suite().data("openAppAvailability");
    ASSERT_TRUE(bytes);
    // The exact bytes are compared, so the order of the JSON keys and the lack of spaces are part
    // of the stored format.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), R"({"terminal":false,"iterm":true,"editor":true})");

    // In order: a missing field, a number where a boolean belongs, an array instead of an object,
    // and text that is not JSON. One bad field rejects the whole value; the good fields are not
    // kept.
    const char* unusable[] = {R"({"terminal":true,"iterm":false})",
                              R"({"terminal":1,"iterm":false,"editor":false})", "[true,false,false]",
                              "garbage"};
    for (const char* text : unusable) {
        std::string json = text;
        suite().set("openAppAvailability", DefaultsSuite::Data(json.begin(), json.end()));
        EXPECT_EQ(Preferences::storedOpenAppAvailability(), std::nullopt) << text;
        EXPECT_EQ(Preferences::openAppAvailability(), OpenAppAvailability::conservativeDefault()) << text;
    }
    // A text under the key is not data.
    suite().set("openAppAvailability", std::string(R"({"terminal":true,"iterm":true,"editor":true})"));
    EXPECT_EQ(Preferences::storedOpenAppAvailability(), std::nullopt);

    Preferences::setOpenAppAvailability(std::nullopt);
    // Setting nullopt removes the key instead of storing an empty value.
    EXPECT_FALSE(suite().contains("openAppAvailability"));
    EXPECT_EQ(Preferences::storedOpenAppAvailability(), std::nullopt);
}

TEST_F(PreferencesTest, LegacyConflictChoicesMigrateFromBothSuitesInOrder) {
    suite().set("defaultConflictResolution", std::string("replace"));
    // The older suite is opened by its literal name, since suite() leads to the current one.
    DefaultsSuite older("group.com.olvane.veltrip");
    older.set("defaultConflictResolution", std::string("skip"));

    // Looking does not remove anything: the migration on the next line still finds both values and
    // returns them in the same order, current suite first.
    EXPECT_EQ(Preferences::storedLegacyConflictResolutions(), (std::vector<std::string>{"replace", "skip"}));
    EXPECT_EQ(Preferences::migrateLegacyConflictResolutionToPrompt(),
              (std::vector<std::string>{"replace", "skip"}));
    EXPECT_FALSE(suite().contains("defaultConflictResolution"));
    EXPECT_FALSE(older.contains("defaultConflictResolution"));
    // A second run finds nothing, so the migration can be repeated without harm.
    EXPECT_TRUE(Preferences::migrateLegacyConflictResolutionToPrompt().empty());

    // Without a group container the older suite is still visited.
    setenv("VELTRIP_NO_GROUP_CONTAINER", "1", 1);
    older.set("defaultConflictResolution", std::string("keepBoth"));
    // suite() cannot be used here, but the older handle opened above still can.
    EXPECT_EQ(Preferences::migrateLegacyConflictResolutionToPrompt(), (std::vector<std::string>{"keepBoth"}));
    EXPECT_FALSE(older.contains("defaultConflictResolution"));
}

TEST_F(PreferencesTest, WithoutAGroupContainerPreferencesUseTheProcessDefaultsAndListsHaveNoSuite) {
    // The variable takes effect within the running process, so the same test can switch between
    // the two stores.
    setenv("VELTRIP_NO_GROUP_CONTAINER", "1", 1);
    EXPECT_EQ(Preferences::appGroupSuite(), std::nullopt);
    Preferences::setShelfPosition(ShelfDockGeometry::Position::top);
    EXPECT_EQ(Preferences::shelfPosition(), ShelfDockGeometry::Position::top);
    EXPECT_EQ(Preferences::defaults().filePath().find(SharedPaths::appGroupID), std::string::npos);

    unsetenv("VELTRIP_NO_GROUP_CONTAINER");
    // The position saved as top went to the process defaults. Once the group container is back,
    // its own suite is read, where nothing was saved, so the default shows.
    EXPECT_EQ(Preferences::shelfPosition(), ShelfDockGeometry::Position::right);
}

} // namespace
} // namespace veltrip
