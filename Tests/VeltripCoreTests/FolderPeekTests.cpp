/*
 * Checks how a folder's contents are listed and how tall the shelf row that shows them becomes.
 * The fixture tests build a small folder under a temporary home, pass it to FolderPeek::enumerate
 * with a cap, and read back the children, the overflow count and the unreadable flag. Some of
 * those results go on to rowHeight, which ties the layout to the listing. The last test needs no
 * files.
 */
#include "VeltripCore/Shelf/FolderPeek.h"
#include "VeltripCore/Shelf/ShelfRowPeekState.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

class FolderPeekTest : public testing::TempHome {
protected:
    std::vector<std::string> names(const FolderPeek::Result& result) {
        std::vector<std::string> list;
        for (const auto& child : result.children)
            list.push_back(child.name);
        return list;
    }
};

TEST_F(FolderPeekTest, FoldersFirstThenNamesIgnoringCaseHiddenLeftOut) {
    const std::string folder = path("peek");
    writeFile(folder + "/beta", "");
    writeFile(folder + "/Alpha", "");
    writeFile(folder + "/zeta/inner", "");
    writeFile(folder + "/.cache", "");
    // The link points at a folder but must count as a plain entry: it sorts after "beta", not
    // beside "zeta", and isDirectory is false.
    ASSERT_EQ(::symlink((folder + "/zeta").c_str(), (folder + "/link").c_str()), 0);

    // The slash at the end must not reach the children's paths, which are compared with a single
    // slash below.
    const auto result = FolderPeek::enumerate(folder + "/", 8);
    EXPECT_EQ(names(result), (std::vector<std::string>{"zeta", "Alpha", "beta", "link"}));
    EXPECT_EQ(result.children[0], (FolderPeek::Child{"zeta", true, folder + "/zeta"}));
    EXPECT_FALSE(result.children[3].isDirectory);
    EXPECT_EQ(result.overflowCount, 0);
    EXPECT_FALSE(result.unreadable);
    EXPECT_FALSE(result.isEmpty());
}

// "README" and "readme" tie when case is ignored, so the path decides, and 'R' sorts before 'r'.
// Digits compare as characters, which puts "file10" before "file2". Both spellings must be able to
// exist together, so this needs a case-sensitive file system.
TEST_F(FolderPeekTest, NamesEqualIgnoringCaseGoByPath) {
    const std::string folder = path("peek");
    writeFile(folder + "/readme", "");
    writeFile(folder + "/README", "");
    writeFile(folder + "/file10", "");
    writeFile(folder + "/file2", "");
    EXPECT_EQ(names(FolderPeek::enumerate(folder, 8)),
              (std::vector<std::string>{"file10", "file2", "README", "readme"}));
}

TEST_F(FolderPeekTest, CapsAndOverflow) {
    const std::string folder = path("peek");
    for (int i = 0; i < 12; ++i)
        writeFile(folder + "/f" + std::to_string(10 + i), "");
    const auto capped = FolderPeek::enumerate(folder, 8);
    EXPECT_EQ(capped.children.size(), 8u);
    EXPECT_EQ(capped.overflowCount, 4);
    EXPECT_EQ(FolderPeek::rowHeight(0, capped), 192);

    // A cap of zero or below lists nothing, yet all 12 files still count as overflow.
    for (long long cap : {0LL, -3LL}) {
        const auto none = FolderPeek::enumerate(folder, cap);
        EXPECT_TRUE(none.children.empty());
        EXPECT_EQ(none.overflowCount, 12);
    }
}

TEST_F(FolderPeekTest, UnreadableAndEmptyFolders) {
    writeFile(path("file"), "x");
    for (const auto& target : {path("file"), path("absent")}) {
        const auto result = FolderPeek::enumerate(target, 8);
        EXPECT_TRUE(result.unreadable) << target;
        // Unreadable and empty are separate answers, though both rows get the same 32 for a
        // message: 44 + 32 = 76.
        EXPECT_FALSE(result.isEmpty());
        EXPECT_EQ(FolderPeek::rowHeight(44, result), 76);
    }
    ASSERT_EQ(::mkdir(path("empty").c_str(), 0700), 0);
    const auto empty = FolderPeek::enumerate(path("empty"), 8);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(FolderPeek::rowHeight(44, empty), 76);
}

TEST(FolderPeek, Heights) {
    // Each line takes 24, so 3 children need 72. An overflow line adds one more, as in 44 + (2 +
    // 1) * 24 = 116 below, but 8 children with overflow stay at 8 * 24 = 192. No result at all
    // adds nothing to the row.
    EXPECT_EQ(FolderPeek::peekStripHeight(3, false), 72);
    EXPECT_EQ(FolderPeek::peekStripHeight(8, true), 192);
    EXPECT_EQ(FolderPeek::peekStripHeight(0, false), 32);
    EXPECT_EQ(FolderPeek::rowHeight(44, std::nullopt, false), 44);
    EXPECT_EQ(FolderPeek::rowHeight(44, 0, false), 76);
    EXPECT_EQ(FolderPeek::rowHeight(44, 2, true), 116);
    EXPECT_EQ(FolderPeek::rowHeight(44, std::optional<FolderPeek::Result>{}), 44);

    EXPECT_EQ(ShelfRowPeekState::collapsed().kind, ShelfRowPeekState::Kind::collapsed);
    EXPECT_NE(ShelfRowPeekState::loading(), ShelfRowPeekState::loaded({}));
}

} // namespace
} // namespace veltrip
