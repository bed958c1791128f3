#include "VeltripDesktop/FinderWindowLocator.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

using OpenWindows = FinderWindowLocator::OpenWindows;

// Replaces the check for existing folders, so the table does not depend on the machine it runs on.
const auto folders = [](const std::string& path) {
    static const std::set<std::string> existing = {"/home/u", "/home/u/My Docs", "/srv"};
    return existing.count(path) > 0;
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. A stack of nullopt means the order is not known, which differs from a known but
// empty stack.
struct ChoiceCase {
    const char* name;
    OpenWindows openWindows;
    std::optional<std::vector<std::string>> stack;
    CurrentFinderFolder expected;
};

class FinderWindowChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FinderWindowChoiceTest, PicksTheFrontFileManagerWindowsFolder) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(FinderWindowLocator::choose(c.openWindows, c.stack, folders), c.expected);
}

// The first location of a window is its active tab, so window 1 stands for /srv. Window 2 has an
// escaped space, and its folder must come out decoded as "/home/u/My Docs".
const OpenWindows two = {{"/org/gnome/Nautilus/window/1", {"file:///srv", "file:///home/u"}},
                         {"/org/gnome/Nautilus/window/2", {"file:///home/u/My%20Docs"}}};

// The frontmost file manager window alone decides. Windows of other programs are passed over, but
// with /w/1 showing sftp in front, the usable /srv in /w/2 behind it is not taken instead. Without
// a stack, a single window is still a clear answer, while two are not.
INSTANTIATE_TEST_SUITE_P(
    Table, FinderWindowChoiceTest,
    ::testing::Values(
        ChoiceCase{"FrontmostWins", two,
                   std::vector<std::string>{"/org/other/window", "/org/gnome/Nautilus/window/2",
                                            "/org/gnome/Nautilus/window/1"},
                   CurrentFinderFolder::folder("/home/u/My Docs")},
        ChoiceCase{"ActiveTabOfTheFrontWindow", two,
                   std::vector<std::string>{"/org/gnome/Nautilus/window/1", "/org/gnome/Nautilus/window/2"},
                   CurrentFinderFolder::folder("/srv")},
        ChoiceCase{"NoFileManagerWindowInTheStack", two, std::vector<std::string>{"/org/other/window"},
                   CurrentFinderFolder::noFolder()},
        ChoiceCase{"FrontWindowShowsARemoteLocation",
                   {{"/w/1", {"sftp://host/srv"}}, {"/w/2", {"file:///srv"}}},
                   std::vector<std::string>{"/w/1", "/w/2"},
                   CurrentFinderFolder::noFolder()},
        ChoiceCase{"FrontWindowShowsRecentOrTrash",
                   {{"/w/1", {"recent:///"}}},
                   std::vector<std::string>{"/w/1"},
                   CurrentFinderFolder::noFolder()},
        ChoiceCase{"FrontWindowsFolderIsGone",
                   {{"/w/1", {"file:///gone"}}},
                   std::vector<std::string>{"/w/1"},
                   CurrentFinderFolder::noFolder()},
        ChoiceCase{"WindowWithoutLocations",
                   {{"/w/1", {}}},
                   std::vector<std::string>{"/w/1"},
                   CurrentFinderFolder::noFolder()},
        ChoiceCase{"NoStackOneWindow",
                   {{"/w/1", {"file:///home/u"}}},
                   std::nullopt,
                   CurrentFinderFolder::folder("/home/u")},
        ChoiceCase{"NoStackSeveralWindowsIsAmbiguous", two, std::nullopt, CurrentFinderFolder::noFolder()},
        ChoiceCase{"NoWindows", {}, std::vector<std::string>{}, CurrentFinderFolder::noFolder()}),
    [](const auto& info) { return std::string(info.param.name); });

// The window source answers nullopt on the spot. Answers are gathered in a list so that a second
// call of the callback would show, and the stack must stay unread because there is nothing to
// order.
TEST(FinderWindowLocatorTest, AnswersOnceWithNoFolderWhenNoFileManagerOffersItsWindows) {
    int stackReads = 0;
    FinderWindowLocator locator([](auto answer) { answer(std::nullopt); },
                                [&] {
                                    ++stackReads;
                                    return std::optional<std::vector<std::string>>();
                                });
    std::vector<CurrentFinderFolder> answers;
    locator.readCurrentFolder([&](CurrentFinderFolder folder) { answers.push_back(folder); });
    EXPECT_EQ(answers, std::vector<CurrentFinderFolder>{CurrentFinderFolder::noFolder()});
    EXPECT_EQ(stackReads, 0);
}

TEST(FinderWindowLocatorTest, AnswersWithTheFolderWhenTheReplyArrives) {
    // Holds the locator's callback instead of calling it, so the test decides when the reply
    // arrives.
    std::function<void(std::optional<OpenWindows>)> pendingAnswer;
    FinderWindowLocator locator(
        [&](auto answer) { pendingAnswer = std::move(answer); },
        [] { return std::optional<std::vector<std::string>>(std::vector<std::string>{"/w/1"}); });
    std::vector<CurrentFinderFolder> answers;
    locator.readCurrentFolder([&](CurrentFinderFolder folder) { answers.push_back(folder); });
    EXPECT_TRUE(answers.empty());
    // This locator is given no folder check of the test's own, so the location is the root, which
    // exists on any machine.
    pendingAnswer(OpenWindows{{"/w/1", {"file:///"}}});
    EXPECT_EQ(answers, std::vector<CurrentFinderFolder>{CurrentFinderFolder::folder("/")});
}

} // namespace
} // namespace veltrip
