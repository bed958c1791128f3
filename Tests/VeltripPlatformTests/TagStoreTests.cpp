/*
 * Checks TagStore against the file system's own record of a file's tags, the extended attribute
 * user.xdg.tags, which holds the names joined by commas. Tests write through the store and look at
 * the raw attribute, or set the raw attribute and read through the store, so a mistake made alike
 * in both directions would still show. Each test starts with a fresh file without tags, and is
 * stopped in SetUp where user attributes cannot be used.
 */
#include "VeltripPlatform/TagStore.h"

#include "TempHome.h"
#include "UserAttributes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

namespace veltrip {
namespace {

using Names = std::vector<std::string>;

// The attribute's raw value, or none when the file has none.
std::optional<std::string> rawValue(const std::string& path) {
    char buffer[4096];
    ssize_t size = ::getxattr(path.c_str(), "user.xdg.tags", buffer, sizeof buffer);
    if (size < 0) {
        // Only a missing attribute counts as none. Any other failure, such as ERANGE for a value
        // above 4096 bytes, fails the test.
        EXPECT_EQ(errno, ENODATA) << path;
        return std::nullopt;
    }
    // getxattr adds no terminating zero, so the length has to come from its result.
    return std::string(buffer, std::size_t(size));
}

class TagStoreTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        auto problem = testing::userAttributeProblem(root());
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(problem.empty()) << problem;
        file = path("notes.txt");
        writeFile(file, "x");
    }

    std::string file;
    TagStore store;
};

TEST_F(TagStoreTest, NamesComeBackInTheirOrderAndCase) {
    EXPECT_EQ(store.read(file).names, Names{});
    EXPECT_EQ(store.read(file).error, std::nullopt);

    // "red" and "Red" differ only in case and both stay: names are not merged as duplicates.
    ASSERT_EQ(store.write(file, {"Work", "red", "Ünïcode tag", "Red"}), std::nullopt);
    EXPECT_EQ(rawValue(file), "Work,red,Ünïcode tag,Red");
    auto read = store.read(file);
    EXPECT_EQ(read.error, std::nullopt);
    EXPECT_EQ(read.names, (Names{"Work", "red", "Ünïcode tag", "Red"}));

    // A write replaces the list rather than merging into it.
    ASSERT_EQ(store.write(file, {"Blue"}), std::nullopt);
    EXPECT_EQ(store.read(file).names, Names{"Blue"});
}

TEST_F(TagStoreTest, AnEmptyListLeavesNoAttribute) {
    ASSERT_EQ(store.write(file, {"Red"}), std::nullopt);
    ASSERT_EQ(store.write(file, {}), std::nullopt);
    EXPECT_EQ(rawValue(file), std::nullopt);
    EXPECT_EQ(store.read(file).names, Names{});
    // Clearing a file that has no tags is no failure either.
    EXPECT_EQ(store.write(file, {}), std::nullopt);
}

TEST_F(TagStoreTest, ValuesWrittenByOtherProgramsSplitAtCommas) {
    const struct {
        std::string value;
        Names names;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {",a,,b,", {"a", "b"}},
        {"", {}},
        {" spaced , kept ", {" spaced ", " kept "}},
    };
    // Empty pieces are dropped but spaces are kept: ",a,,b," splits into "", "a", "", "b", "" and
    // leaves "a" and "b".
    for (const auto& c : cases) {
        ASSERT_EQ(::setxattr(file.c_str(), "user.xdg.tags", c.value.data(), c.value.size(), 0), 0);
        auto read = store.read(file);
        EXPECT_EQ(read.error, std::nullopt) << c.value;
        EXPECT_EQ(read.names, c.names) << c.value;
    }
}

TEST_F(TagStoreTest, NamesThatCannotBeStoredFailTheWholeWrite) {
    ASSERT_EQ(store.write(file, {"Keep"}), std::nullopt);
    auto comma = store.write(file, {"Fine", "a,b"});
    ASSERT_TRUE(comma.has_value());
    EXPECT_NE(comma->find("\u201ca,b\u201d"), std::string::npos) << *comma;
    EXPECT_NE(comma->find("comma"), std::string::npos) << *comma;
    EXPECT_TRUE(store.write(file, {"Fine", ""}).has_value());
    // Both refused lists began with the valid "Fine", yet the earlier value stands, so no part of
    // a refused list is stored.
    EXPECT_EQ(rawValue(file), "Keep");
}

TEST_F(TagStoreTest, ASymbolicLinkReachesItsTargetsTags) {
    ASSERT_EQ(::symlink(file.c_str(), path("link").c_str()), 0);
    ASSERT_EQ(store.write(path("link"), {"Red"}), std::nullopt);
    // Reading through the file's own path shows that the tag landed on the target.
    EXPECT_EQ(rawValue(file), "Red");
    EXPECT_EQ(store.read(path("link")).names, Names{"Red"});
    ASSERT_EQ(store.write(path("link"), {}), std::nullopt);
    EXPECT_EQ(rawValue(file), std::nullopt);
}

TEST_F(TagStoreTest, AMissingFileIsAnErrorNotAnEmptyList) {
    auto read = store.read(path("gone.txt"));
    EXPECT_EQ(read.error, "No such file or directory");
    EXPECT_EQ(read.names, Names{});
    EXPECT_EQ(store.write(path("gone.txt"), {"Red"}), "No such file or directory");
    // Clearing succeeds on a file without tags, but a file that does not exist must still be
    // reported.
    EXPECT_EQ(store.write(path("gone.txt"), {}), "No such file or directory");
    EXPECT_FALSE(exists(path("gone.txt")));
}

} // namespace
} // namespace veltrip
