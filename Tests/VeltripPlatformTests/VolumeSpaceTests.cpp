#include "VeltripPlatform/VolumeSpace.h"

#include "SmallVolume.h"
#include "TempHome.h"

namespace veltrip {
namespace {

class VolumeSpaceTest : public testing::TempHome {};

TEST_F(VolumeSpaceTest, TellsTheRoomLeftOnTheVolume) {
    EXPECT_EQ(VolumeSpace::of(path("missing/folder")), std::nullopt);
    // A file system that reports no size at all, as virtual ones do: not "no room left".
    EXPECT_EQ(VolumeSpace::of("/proc"), std::nullopt);
    const auto home = VolumeSpace::of(root());
    ASSERT_TRUE(home);
    EXPECT_GT(home->blockSize, 0u);

    testing::SmallVolume volume(path("small"), 256 * 1024);
    if (!volume.mounted())
        GTEST_SKIP() << "no right to mount a small file system here";
    const auto empty = VolumeSpace::of(volume.path());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->available, 256u * 1024u);
    writeFile(volume.path() + "/data", std::string(100 * 1024, 'd'));
    const auto used = VolumeSpace::of(volume.path());
    ASSERT_TRUE(used);
    EXPECT_EQ(used->available, empty->available - 100u * 1024u);
}

} // namespace
} // namespace veltrip
