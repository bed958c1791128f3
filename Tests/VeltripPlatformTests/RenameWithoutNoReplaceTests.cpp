// File systems without RENAME_NOREPLACE (some network and FUSE file systems answer EINVAL): the
// check-then-rename fallback must still never replace anything. This program's own renameat2 stands
// in front of the C library's, so a test can make the flag unsupported.
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/Trash.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

std::atomic<bool> noReplaceUnsupported{false};

} // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
    if (noReplaceUnsupported && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
    return real(fromFolder, from, toFolder, to, flags);
}

namespace veltrip {
namespace {

class RenameWithoutNoReplace : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        noReplaceUnsupported = true;
    }
    void TearDown() override {
        noReplaceUnsupported = false;
        TempHome::TearDown();
    }
};

TEST_F(RenameWithoutNoReplace, MovesCopiesAndTrashesButNeverReplaces) {
    writeFile(path("a.txt"), "new");
    writeFile(path("d/a.txt"), "old");
    EXPECT_EQ(FileSystem::move(path("a.txt"), path("d/a.txt")), "File exists");
    EXPECT_EQ(FileSystem::copy(path("a.txt"), path("d/a.txt")), "File exists");
    EXPECT_EQ(readFile(path("d/a.txt")), "old");
    EXPECT_EQ(readFile(path("a.txt")), "new");
    EXPECT_EQ(listFolder(path("d")), std::vector<std::string>{"a.txt"});

    EXPECT_EQ(FileSystem::copy(path("a.txt"), path("d/b.txt")), std::nullopt);
    EXPECT_EQ(FileSystem::move(path("a.txt"), path("d/c.txt")), std::nullopt);
    EXPECT_EQ(readFile(path("d/b.txt")), "new");
    EXPECT_EQ(readFile(path("d/c.txt")), "new");
    EXPECT_FALSE(exists(path("a.txt")));
    EXPECT_EQ(listFolder(path("d")), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    const auto trashed = Trash::moveToTrash(path("d/b.txt"));
    ASSERT_EQ(trashed.error, std::nullopt);
    EXPECT_EQ(readFile(*trashed.trashedPath), "new");
    // The same name again goes beside the first, not over it.
    writeFile(path("e/b.txt"), "second");
    const auto again = Trash::moveToTrash(path("e/b.txt"));
    ASSERT_EQ(again.error, std::nullopt);
    EXPECT_NE(again.trashedPath, trashed.trashedPath);
    EXPECT_EQ(readFile(*trashed.trashedPath), "new");
    EXPECT_EQ(readFile(*again.trashedPath), "second");
}

} // namespace
} // namespace veltrip
