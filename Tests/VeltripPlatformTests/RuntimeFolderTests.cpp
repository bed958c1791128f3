/*
 * Checks that XdgPaths::makePrivateFolder accepts a folder it makes itself, and the same one
 * again, but refuses one with wider permissions, a link, a plain file or another user's folder.
 */
#include "TempHome.h"

#include "VeltripPlatform/XdgPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

class RuntimeFolderTest : public testing::TempHome {};

TEST_F(RuntimeFolderTest, OnlyThisUsersOwnPrivateFolderIsUsed) {
    // Made afresh: private, and so usable.
    const std::string fresh = path("fresh");
    EXPECT_TRUE(XdgPaths::makePrivateFolder(fresh));
    struct stat info {};
    ASSERT_EQ(::lstat(fresh.c_str(), &info), 0);
    // The mask keeps the setuid, setgid and sticky bits too, so none of them may be set either.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(XdgPaths::makePrivateFolder(fresh));

    // Left by someone else, or open to others, or not a folder: refused as it is, never repaired.
    const std::string open = path("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    // The umask can narrow the mode given to mkdir but not the one given to chmod, so 0755 is
    // certain here.
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    EXPECT_FALSE(XdgPaths::makePrivateFolder(open));
    ASSERT_EQ(::lstat(open.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);

    const std::string link = path("link");
    // The target was accepted above, so only the link itself can cause the refusal.
    ASSERT_EQ(::symlink(fresh.c_str(), link.c_str()), 0);
    EXPECT_FALSE(XdgPaths::makePrivateFolder(link));

    const std::string file = path("file");
    writeFile(file, "");
    EXPECT_FALSE(XdgPaths::makePrivateFolder(file));

    // Changing a folder's owner takes root, so other users skip this case.
    if (::getuid() == 0) {
        const std::string foreign = path("foreign");
        ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(XdgPaths::makePrivateFolder(foreign));
    }
}

} // namespace
} // namespace veltrip
