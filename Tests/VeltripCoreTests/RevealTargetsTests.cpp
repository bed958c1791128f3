#include "VeltripCore/FileOps/RevealTargets.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

RevealTargets::ExistsPredicate disk(std::set<std::string> present) {
    return [present = std::move(present)](const std::string& path) { return present.count(path) > 0; };
}

TEST(RevealTargets, KeepsItemsThatExistAndFallsBackToTheirFolder) {
    const auto exists = disk({"/d", "/d/kept.txt"});
    struct Case {
        std::vector<std::string> paths;
        std::vector<std::string> targets;
    };
    const Case cases[] = {
        {{"/d/kept.txt"}, {"/d/kept.txt"}},
        // A deleted file whose folder is still there: the folder is shown.
        {{"/d/gone.txt"}, {"/d"}},
        // Neither the item nor its folder: nothing.
        {{"/elsewhere/gone.txt"}, {}},
        // The same path twice, once with a trailing slash and blanks: once.
        {{"/d/kept.txt/", "  /d/kept.txt"}, {"/d/kept.txt"}},
        {{"", "   "}, {}},
        {{"/d/gone.txt", "/d/kept.txt"}, {"/d", "/d/kept.txt"}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(RevealTargets::resolve(each.paths, exists), each.targets);
}

TEST(RevealTargets, TheRootHasNoParentToFallBackTo) {
    EXPECT_TRUE(RevealTargets::resolve({"/"}, disk({})).empty());
    EXPECT_EQ(RevealTargets::resolve({"/"}, disk({"/"})), std::vector<std::string>{"/"});
}

TEST(RevealTargets, GroupsItemsByTheirFolderInTheOrderFoldersFirstCome) {
    using Group = RevealTargets::FolderItems;
    EXPECT_TRUE(RevealTargets::byFolder({}).empty());
    EXPECT_EQ(RevealTargets::byFolder({"/p/a", "/q/x", "/p/b", "/", "/p", "/q/y/z"}),
              (std::vector<Group>{
                  {"/p", {"/p/a", "/p/b"}}, {"/q", {"/q/x"}}, {"/", {"/", "/p"}}, {"/q/y", {"/q/y/z"}}}));
    // Folders compare byte for byte: a name that differs only in its bytes is another folder.
    EXPECT_EQ(RevealTargets::byFolder({"/n\xE9/a", "/n\xC3\xA9/b"}).size(), 2u);
}

} // namespace
} // namespace veltrip
