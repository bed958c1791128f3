/*
 * Checks how a dragged file is followed to where the drop target put it. Identities taken before
 * the drag are compared with a made-up disk, a lookup in the case's map, so no real file is
 * touched. A file counts as moved when its old path is empty and the same name in the drop folder
 * has a matching identity.
 */
#include "NamedCase.h"

#include "VeltripCore/Shelf/ShelfDragFollow.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using testing::PrintTo;

// The defaults give files equal size and time unless a case says otherwise. That lets inode 9 on
// device 2 pass for the moved file, while the same file with size 6 does not.
FileIdentity file(std::uint64_t device, std::uint64_t inode, std::int64_t size = 5,
                  std::int64_t modified = 100) {
    return {device, inode, size, modified, 0};
}

struct FollowCase {
    const char* name;
    // The disk after the drop, by path.
    std::map<std::string, FileIdentity> after;
    std::optional<std::string> dropFolder;
    std::vector<ShelfDragFollow::Moved> moved;
};

class ShelfDragFollowTest : public ::testing::TestWithParam<FollowCase> {};

// /a/one.txt was device 1, inode 7 when the drag began.
TEST_P(ShelfDragFollowTest, FollowsAFileTheTargetMovedIntoTheDropFolder) {
    const FollowCase& c = GetParam();
    // On the same device the inode decides: 7 is followed, 8 is another file. Across devices
    // inodes cannot be compared, so size and time decide.
    const std::map<std::string, FileIdentity> before{{"/a/one.txt", file(1, 7)}};
    const auto identify = [&](const std::string& path) -> std::optional<FileIdentity> {
        const auto found = c.after.find(path);
        return found == c.after.end() ? std::nullopt : std::optional<FileIdentity>(found->second);
    };
    EXPECT_EQ(ShelfDragFollow::moved(before, c.dropFolder, identify), c.moved);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShelfDragFollowTest,
    ::testing::Values(
        FollowCase{
            "MovedWithinItsVolume", {{"/b/one.txt", file(1, 7)}}, "/b", {{"/a/one.txt", "/b/one.txt"}}},
        FollowCase{
            "MovedToAnotherVolume", {{"/b/one.txt", file(2, 9)}}, "/b", {{"/a/one.txt", "/b/one.txt"}}},
        FollowCase{"MovedToTheRootFolder", {{"/one.txt", file(1, 7)}}, "/", {{"/a/one.txt", "/one.txt"}}},
        FollowCase{"CopiedOnly", {{"/a/one.txt", file(1, 7)}, {"/b/one.txt", file(1, 8)}}, "/b", {}},
        FollowCase{"GoneAndAnotherFileOfItsNameThere", {{"/b/one.txt", file(1, 8)}}, "/b", {}},
        FollowCase{"GoneAndAnotherFileOfItsNameOnAnotherVolume", {{"/b/one.txt", file(2, 9, 6)}}, "/b", {}},
        FollowCase{"GoneElsewhere", {}, "/b", {}},
        FollowCase{"NoDropFolder", {{"/b/one.txt", file(1, 7)}}, std::nullopt, {}},
        FollowCase{"DroppedIntoItsOwnFolder", {}, "/a", {}}),
    testing::CaseName{});

TEST(ShelfDragFollow, RemembersOnlyFilesThatCouldBeExamined) {
    // A path whose lookup fails gets no entry, so nothing can later be matched against it.
    const auto identities = ShelfDragFollow::identities(
        {"/a/one.txt", "/a/gone.txt"}, [](const std::string& path) -> std::optional<FileIdentity> {
            if (path == "/a/one.txt")
                return file(1, 7);
            return std::nullopt;
        });
    EXPECT_EQ(identities, (std::map<std::string, FileIdentity>{{"/a/one.txt", file(1, 7)}}));
}

} // namespace
} // namespace veltrip
