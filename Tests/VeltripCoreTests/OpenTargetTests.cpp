/*
 * Checks which folder is opened for a selection and the container it is shown in, and how a cd
 * command for a folder is quoted. Whether a path is a folder is answered by a passed-in predicate,
 * so no disk is touched.
 */
#include "VeltripCore/Destinations/OpenTarget.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

TEST(OpenTarget, ResolvesTheFolderToOpen) {
    // "/a/b" is listed in both spellings, so the result does not hang on which one is asked about.
    const std::set<std::string> folders = {"/a/b/", "/a/b", "/x/dir"};
    const auto isDirectory = [&](const std::string& p) { return folders.count(p) > 0; };
    struct Case {
        const char* name;
        std::vector<std::string> selection;
        std::optional<std::string> container;
        std::optional<std::string> expected;
    };
    // A single item decides by itself: "/a/b/c.txt" is no folder, so its parent "/a/b" wins over
    // "/elsewhere". With several items the container wins, and without one the first item's parent
    // does.
    const Case cases[] = {
        {"one file", {"/a/b/c.txt"}, "/elsewhere", "/a/b"},
        {"one folder with a slash", {"/a/b/"}, std::nullopt, "/a/b"},
        {"one file at the root", {"/c.txt"}, std::nullopt, "/"},
        {"two items without a container", {"/p/q/1", "/x/dir"}, std::nullopt, "/p/q"},
        {"two items with a container", {"/p/q/1", "/x/dir"}, "/shown//", "/shown"},
        {"nothing selected", {}, "/x/", "/x"},
        {"nothing selected, root container", {}, "/", "/"},
        {"nothing at all", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenTarget::resolve(c.selection, c.container, isDirectory), c.expected) << c.name;
}

TEST(OpenTarget, TheFolderTestSeesTheSelectedPathAsGiven) {
    std::vector<std::string> asked;
    OpenTarget::resolve({" /a/b/ "}, std::nullopt, [&](const std::string& p) {
        asked.push_back(p);
        return false;
    });
    // The spaces and the trailing slash must reach the predicate untouched, and it is asked once.
    EXPECT_EQ(asked, std::vector<std::string>{" /a/b/ "});
}

TEST(OpenTarget, CdCommandQuotesTheFolderForTheShell) {
    // A quote inside single quotes is written by closing them, adding \' and opening them again.
    EXPECT_EQ(OpenTarget::cdCommand("/Users/a/it's"), "cd '/Users/a/it'\\''s'");
    EXPECT_EQ(OpenTarget::cdCommand("/tmp/a b/$(rm -rf ~)`x`"), "cd '/tmp/a b/$(rm -rf ~)`x`'");
    EXPECT_EQ(OpenTarget::cdCommand("/trailing/"), "cd '/trailing/'");
}

} // namespace
} // namespace veltrip
