/*
 * Writes a list of pieces in one atomic call and checks that the file holds them joined in order,
 * with nothing left of the old contents. A write that fails must report the system's error text
 * and create nothing.
 */
#include "VeltripPlatform/FileWrite.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace veltrip {
namespace {

using FileWriteTest = testing::TempHome;

TEST_F(FileWriteTest, PiecesLandInOrderOverTheOldFile) {
    writeFile(path("data/history.json"), "old contents that are longer than the new ones");
    // More pieces than one system call takes, empty ones among them.
    std::vector<std::string> texts;
    std::vector<std::string_view> pieces;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
        expected += texts.back();
    }
    // The views point into the strings, so they are taken only once texts has stopped growing: a
    // reallocation would leave earlier views dangling.
    for (const auto& text : texts)
        pieces.emplace_back(text);
    const auto result = FileWrite::atomically(path("data/history.json"), pieces, 0600);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readFile(path("data/history.json")), expected);
    // A temporary file left beside the target would show up here.
    EXPECT_EQ(listFolder(path("data")), std::vector<std::string>{"history.json"});
}

TEST_F(FileWriteTest, AFailedWriteLeavesNothingBehind) {
    const std::vector<std::string_view> pieces = {"[", "1", "]"};
    const auto result = FileWrite::atomically(path("missing/history.json"), pieces);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "No such file or directory");
    EXPECT_FALSE(exists(path("missing")));
}

} // namespace
} // namespace veltrip
