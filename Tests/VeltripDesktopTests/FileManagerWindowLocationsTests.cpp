/*
 * Tests how the front file manager window's folder is chosen from two inputs: the open windows
 * with their locations, and the window stack, which may be absent. The stack is searched from its
 * first entry, the frontmost, for a window that the file manager listed, and that window's first
 * location is its active tab.
 */
#include "NamedCase.h"

#include "VeltripDesktop/FileManagerWindowLocations.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using testing::PrintTo;

using FileManagerWindowLocations::OpenWindows;
using Stack = std::optional<std::vector<std::string>>;

struct FrontCase {
    const char* name;
    OpenWindows openWindows;
    // No value means the stacking order is unknown, and then a location is expected only if a
    // single window is open; an empty list is a known stack with nothing in it.
    Stack stack;
    std::optional<std::string> expected;
};

class FrontLocationTest : public ::testing::TestWithParam<FrontCase> {};

TEST_P(FrontLocationTest, PicksTheFrontFileManagerWindowsActiveLocation) {
    const FrontCase& c = GetParam();
    EXPECT_EQ(FileManagerWindowLocations::frontLocation(c.openWindows, c.stack), c.expected);
}

const OpenWindows two = {{"/org/gnome/Nautilus/window/1", {"file:///srv", "file:///home/u"}},
                         {"/org/gnome/Nautilus/window/2", {"file:///home/u/My%20Docs"}}};

INSTANTIATE_TEST_SUITE_P(
    Table, FrontLocationTest,
    ::testing::Values(
        FrontCase{"FrontmostWins", two,
                  std::vector<std::string>{"/org/other/window", "/org/gnome/Nautilus/window/2",
                                           "/org/gnome/Nautilus/window/1"},
                  "file:///home/u/My%20Docs"},
        FrontCase{"ActiveTabOfTheFrontWindow", two,
                  std::vector<std::string>{"/org/gnome/Nautilus/window/1", "/org/gnome/Nautilus/window/2"},
                  "file:///srv"},
        FrontCase{"NoFileManagerWindowInTheStack", two, std::vector<std::string>{"/org/other/window"},
                  std::nullopt},
        FrontCase{"WindowWithoutLocations", {{"/w/1", {}}}, std::vector<std::string>{"/w/1"}, std::nullopt},
        FrontCase{"NoStackOneWindow", {{"/w/1", {"file:///home/u"}}}, std::nullopt, "file:///home/u"},
        FrontCase{"NoStackSeveralWindowsIsAmbiguous", two, std::nullopt, std::nullopt},
        FrontCase{"NoWindows", {}, std::vector<std::string>{}, std::nullopt}),
    testing::CaseName{});

} // namespace
} // namespace veltrip
