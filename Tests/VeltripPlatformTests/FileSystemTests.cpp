/*
 * Exercises copying, moving, removing, measuring and linking on real temporary trees, partly
 * across two file systems. The changing operations return no value on success and an error text on
 * failure, so the tests compare with one or the other. Many tests also list the parent folder
 * afterwards, because a forgotten hidden temporary is a failure even when the result itself is
 * right. Copies that stop half-way are produced in forked children under a file-size limit, which
 * keeps the limit and its signal out of the test process.
 */
#include "VeltripPlatform/FileSystem.h"

#include "OtherVolumeFolder.h"
#include "TempHome.h"
#include "Waiting.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_set>

namespace veltrip {
namespace {

using testing::OtherVolumeFolder;

// Describes a link itself, not its target. If the call fails, the expectation is recorded and a
// zeroed struct is returned, so later comparisons work on defined values.
struct stat lstatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// readlink adds no terminating zero, so the string is built from the returned length. Failure
// gives an empty string, which Linux does not allow as a link's text.
std::string linkTarget(const std::string& path) {
    char buffer[4096];
    ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, std::size_t(length));
}

// The flag sets the time of a link itself. A failed assertion returns from this helper only, and
// the calling test goes on.
void setModificationTime(const std::string& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class FileSystemTest : public testing::TempHome {
protected:
    // A folder holding a file with its own mode, time and tag, a subfolder, a link and a dangling link.
    std::string makeTree(const std::string& root) {
        writeFile(root + "/Project/notes.txt", "hello");
        writeFile(root + "/Project/sub/deep.bin", std::string(70000, 'x'));
        EXPECT_EQ(::chmod((root + "/Project/notes.txt").c_str(), 0640), 0);
        EXPECT_EQ(::setxattr((root + "/Project/notes.txt").c_str(), "user.xdg.tags", "red", 3, 0), 0);
        EXPECT_EQ(::symlink("notes.txt", (root + "/Project/link").c_str()), 0);
        EXPECT_EQ(::symlink("/nowhere/at/all", (root + "/Project/dangling").c_str()), 0);
        // A copy has to recreate the pipe as a node: opening it to read its content would block,
        // as nobody writes to it.
        EXPECT_EQ(::mkfifo((root + "/Project/pipe").c_str(), 0600), 0);
        setModificationTime(root + "/Project/notes.txt", 1000000000);
        // Set after deep.bin was written, since creating an entry updates the folder's own time. A
        // copy faces the same order: fill the folder first, then set its time.
        setModificationTime(root + "/Project/sub", 1100000000);
        EXPECT_EQ(::chmod((root + "/Project/sub").c_str(), 0750), 0);
        return root + "/Project";
    }

    void expectSameTree(const std::string& copy) {
        EXPECT_EQ(readFile(copy + "/notes.txt"), "hello");
        EXPECT_EQ(readFile(copy + "/sub/deep.bin"), std::string(70000, 'x'));
        // The mask keeps the permission bits together with setuid, setgid and sticky, so an extra
        // special bit on the copy would show too.
        EXPECT_EQ(lstatOf(copy + "/notes.txt").st_mode & 07777, 0640u);
        EXPECT_EQ(lstatOf(copy + "/notes.txt").st_mtim.tv_sec, 1000000000);
        EXPECT_EQ(lstatOf(copy + "/sub").st_mode & 07777, 0750u);
        EXPECT_EQ(lstatOf(copy + "/sub").st_mtim.tv_sec, 1100000000);
        EXPECT_TRUE(S_ISLNK(lstatOf(copy + "/link").st_mode));
        EXPECT_EQ(linkTarget(copy + "/link"), "notes.txt");
        EXPECT_EQ(linkTarget(copy + "/dangling"), "/nowhere/at/all");
        EXPECT_TRUE(S_ISFIFO(lstatOf(copy + "/pipe").st_mode));
        char tag[16] = {};
        ssize_t tagLength = ::getxattr((copy + "/notes.txt").c_str(), "user.xdg.tags", tag, sizeof tag);
        // A missing tag is tolerated because the destination may be on a file system without user
        // attributes. A tag that is there must have the right value.
        if (tagLength >= 0) {
            EXPECT_EQ(std::string(tag, std::size_t(tagLength)), "red");
        }
    }
};

TEST_F(FileSystemTest, CopiesATreeWithLinksModesTimesAndTags) {
    std::string source = makeTree(path("from"));
    ASSERT_TRUE(std::filesystem::create_directories(path("to")));
    // The trailing slash on the source must make no difference: the folder itself is copied, not
    // its contents into the destination.
    ASSERT_EQ(FileSystem::copy(source + "/", path("to/Project")), std::nullopt);
    expectSameTree(path("to/Project"));
    EXPECT_EQ(listFolder(path("to")), std::vector<std::string>{"Project"});
    EXPECT_EQ(readFile(source + "/notes.txt"), "hello");
}

TEST_F(FileSystemTest, CopyAndMoveNeverReplace) {
    writeFile(path("a.txt"), "new");
    writeFile(path("d/a.txt"), "old");
    EXPECT_EQ(FileSystem::copy(path("a.txt"), path("d/a.txt")), "File exists");
    EXPECT_EQ(FileSystem::move(path("a.txt"), path("d/a.txt")), "File exists");
    EXPECT_EQ(readFile(path("d/a.txt")), "old");
    EXPECT_EQ(readFile(path("a.txt")), "new");
    EXPECT_EQ(listFolder(path("d")), std::vector<std::string>{"a.txt"});
}

// A folder copied over a name taken meanwhile: the copy was made in full, and nothing of it stays.
TEST_F(FileSystemTest, AFolderCopiedOntoATakenNameLeavesNothingBehind) {
    writeFile(path("tree/sub/a.txt"), "new");
    writeFile(path("d/tree"), "old");
    EXPECT_EQ(FileSystem::copy(path("tree"), path("d/tree")), "File exists");
    EXPECT_EQ(readFile(path("d/tree")), "old");
    EXPECT_EQ(listFolder(path("d")), std::vector<std::string>{"tree"});
}

TEST_F(FileSystemTest, AnEmptyFolderIsOneThatCanBeReadAndHoldsNothing) {
    ASSERT_TRUE(std::filesystem::create_directories(path("empty")));
    // A hidden file is enough to make a folder non-empty.
    writeFile(path("hidden/.one"), "");
    writeFile(path("file"), "");
    EXPECT_TRUE(FileSystem::isEmptyFolder(path("empty")));
    EXPECT_TRUE(FileSystem::isEmptyFolder(path("empty/")));
    EXPECT_FALSE(FileSystem::isEmptyFolder(path("hidden")));
    EXPECT_FALSE(FileSystem::isEmptyFolder(path("file")));
    EXPECT_FALSE(FileSystem::isEmptyFolder(path("missing")));
}

TEST_F(FileSystemTest, CopyKeepsTheHolesOfASparseFile) {
    const std::string sparse = path("disk.img");
    {
        int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Four bytes at offset 33554432 in a file then stretched to 67108864 bytes leave
        // everything around them unallocated where holes are supported.
        ASSERT_EQ(::pwrite(fd, "data", 4, 32 << 20), 4);
        ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
        ::close(fd);
    }
    // st_blocks counts units of 512 bytes whatever the file system's block size. If the allocated
    // bytes reach the file's length, no hole was made and there is nothing to test.
    if (lstatOf(sparse).st_blocks * 512 >= lstatOf(sparse).st_size)
        GTEST_SKIP() << "this file system keeps no holes";
    ASSERT_EQ(FileSystem::copy(sparse, path("copy.img")), std::nullopt);
    auto copy = lstatOf(path("copy.img"));
    EXPECT_EQ(copy.st_size, 64 << 20);
    // Under 1 MiB may be allocated for the 64 MiB copy, so zeros written out in place of holes
    // would fail here.
    EXPECT_LT(copy.st_blocks * 512, 1 << 20);
    std::string bytes = readFile(path("copy.img"));
    EXPECT_EQ(bytes.substr(32 << 20, 4), "data");
    EXPECT_EQ(bytes.find_first_not_of('\0'), std::size_t(32 << 20));
}

TEST_F(FileSystemTest, AFolderIsNeverCopiedIntoItself) {
    writeFile(path("box/inner/file"), "x");
    ASSERT_EQ(::symlink(path("box/inner").c_str(), path("way-in").c_str()), 0);
    EXPECT_EQ(FileSystem::copy(path("box"), path("box/inner/box")), "Invalid argument");
    // As text this destination lies outside box. It is inside only once the link way-in is
    // resolved to box/inner, so comparing path prefixes would not catch it.
    EXPECT_EQ(FileSystem::copy(path("box"), path("way-in/box")), "Invalid argument");
    EXPECT_EQ(listFolder(path("box/inner")), std::vector<std::string>{"file"});
}

TEST_F(FileSystemTest, CopyOfAMissingItemFailsCleanly) {
    ASSERT_TRUE(std::filesystem::create_directories(path("d")));
    EXPECT_EQ(FileSystem::copy(path("gone"), path("d/gone")), "No such file or directory");
    EXPECT_TRUE(listFolder(path("d")).empty());
}

// A copy that ends half-way, by a crash or by an error, never leaves anything under the final name.
TEST_F(FileSystemTest, ACopyEndedHalfWayLeavesNothingUnderTheFinalName) {
    writeFile(path("from/Big/small.txt"), "small");
    writeFile(path("from/Big/large.bin"), std::string(4 << 20, 'L'));
    ASSERT_TRUE(std::filesystem::create_directories(path("crash")));
    ASSERT_TRUE(std::filesystem::create_directories(path("error")));

    for (bool crash : {true, false}) {
        const std::string destination = path(crash ? "crash/Big" : "error/Big");
        // Limit, signal and crash stay in the child. The parent only inspects what the child left
        // on disk.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writing past 1 MiB kills the process, or fails with EFBIG when the signal is ignored.
            if (!crash)
                std::signal(SIGXFSZ, SIG_IGN);
            // The limit applies to each file, not to the total: small.txt with its 5 bytes passes,
            // and large.bin stops at 1048576 of its 4194304 bytes.
            struct rlimit limit = {1 << 20, 1 << 20};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // Status 3 means the expected error and 4 any other outcome, success included. Leaving
            // with _exit keeps the child from going on as a second test run, with the fixture's
            // destructors and exit handlers.
            auto error = FileSystem::copy(path("from/Big"), destination);
            ::_exit(error == std::string("File too large") ? 3 : 4);
        }
        const int status = testing::Waiting::forChildEnd(child, "the copy over the size limit");
        const std::string folder = std::filesystem::path(destination).parent_path();
        EXPECT_FALSE(exists(destination));
        auto left = listFolder(folder);
        // A killed process cannot clean up, so one temporary remains, recognisable by its prefix.
        // A copy that fails with an error still runs and has to remove its own.
        if (crash) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
            // Only the hidden temporary copy is left behind.
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left.front().rfind(".veltrip-copy-", 0), 0u);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
            EXPECT_TRUE(left.empty());
        }
    }
    EXPECT_EQ(readFile(path("from/Big/large.bin")).size(), std::size_t(4 << 20));
}

// Where the child's copy stands when the file-size limit stops it.
std::string measuredDestination;
// Globals, because a signal handler is given nothing but the signal number. The child fills both
// before it installs the handler.
int measurementPipe = -1;

// Runs in the child during the write that would pass the limit, so the copy stands still half-way
// while it is measured. A size that cannot be had is sent as -1. After the return that write fails
// with EFBIG, and the copy ends with an error.
void measureAtTheLimit(int) {
    auto size = FileSystem::byteSize(measuredDestination);
    std::int64_t value = size.value_or(-1);
    (void)::write(measurementPipe, &value, sizeof value);
}

// The live byte count of a job measures a copy under way by its final name.
TEST_F(FileSystemTest, ACopyUnderWayIsMeasuredByItsFinalName) {
    writeFile(path("from/Big/small.txt"), "small");
    writeFile(path("from/Big/large.bin"), std::string(4 << 20, 'L'));
    ASSERT_TRUE(std::filesystem::create_directories(path("to")));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        measuredDestination = path("to/Big");
        measurementPipe = fds[1];
        std::signal(SIGXFSZ, measureAtTheLimit);
        struct rlimit limit = {1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto error = FileSystem::copy(path("from/Big"), path("to/Big"));
        ::_exit(error == std::string("File too large") ? 0 : 1);
    }
    ::close(fds[1]);
    // Output ends only when no process holds the write end any more, which is why the parent has
    // just closed its own.
    const std::string said = testing::Waiting::forEndOfOutput(fds[0]).value_or("");
    ::close(fds[0]);
    const int status = testing::Waiting::forChildEnd(child, "the copy measured at the size limit");
    std::int64_t measured = -2;
    // Exactly one value must have arrived. None means that the limit was never hit, and more than
    // one that the copy tried to write again after the failure.
    ASSERT_EQ(said.size(), sizeof measured);
    std::memcpy(&measured, said.data(), sizeof measured);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // large.bin stands at exactly 1048576 bytes. The folder may be read in any order, so the 5
    // bytes of small.txt may or may not be there yet, which allows up to 1048581.
    EXPECT_GE(measured, 1 << 20);
    EXPECT_LE(measured, (1 << 20) + 5);
    EXPECT_FALSE(exists(path("to/Big")));
    // The failed copy has removed its temporary, so the final name has nothing left to be measured
    // by.
    EXPECT_EQ(FileSystem::byteSize(path("to/Big")), std::nullopt);
}

TEST_F(FileSystemTest, MovesAcrossFileSystemsByCopyingThenRemoving) {
    OtherVolumeFolder other;
    if (!other.isOnAnotherVolumeThan(root()))
        GTEST_SKIP() << "no second file system";
    std::string source = makeTree(path("from"));
    // A rename cannot cross file systems, so this move has to copy everything, modes, times and
    // links included, before it removes the source.
    ASSERT_EQ(FileSystem::move(source, other.path() + "/Project"), std::nullopt);
    expectSameTree(other.path() + "/Project");
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(listFolder(other.path()), std::vector<std::string>{"Project"});

    // And back, onto an existing item: refused, both left alone.
    writeFile(path("from/Project"), "in the way");
    EXPECT_EQ(FileSystem::move(other.path() + "/Project", path("from/Project")), "File exists");
    EXPECT_EQ(readFile(path("from/Project")), "in the way");
    expectSameTree(other.path() + "/Project");
}

// Root removes whatever permissions say, so the immutable flag stands for an original that cannot go.
class Unremovable {
public:
    // Root marks the file itself immutable, while any other user changes the mode of the file's
    // parent folder. made_ records whether that call succeeded, and the destructor undoes only
    // what was done.
    explicit Unremovable(const std::string& path) : path_(path) {
        if (::geteuid() == 0)
            made_ = setImmutable(true);
        else
            made_ = ::chmod(std::filesystem::path(path).parent_path().c_str(), 0555) == 0;
    }
    // Has to run before the temporary home is cleared away, which holds for an object local to a
    // test body. The folder is given mode 0755, not the mode it had before.
    ~Unremovable() {
        if (!made_)
            return;
        if (::geteuid() == 0)
            setImmutable(false);
        else
            ::chmod(std::filesystem::path(path_).parent_path().c_str(), 0755);
    }
    bool made() const { return made_; }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The present flags are read first so that only the immutable bit changes. If reading them
        // fails, the second call is skipped and nothing is written.
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::string path_;
    bool made_ = false;
};

TEST_F(FileSystemTest, AMoveAcrossFileSystemsWhoseOriginalStaysIsAFailureWithTheCopyComplete) {
    OtherVolumeFolder other;
    if (!other.isOnAnotherVolumeThan(root()))
        GTEST_SKIP() << "no second file system";
    std::string source = makeTree(path("from"));
    // Marking a file deep in the tree lets the removal begin and then fail inside sub, which is
    // harder to recover from than a refusal at the top.
    Unremovable stuck(source + "/sub/deep.bin");
    if (!stuck.made())
        GTEST_SKIP() << "cannot make a file this user is unable to remove";

    const auto error = FileSystem::move(source, other.path() + "/Project");
    ASSERT_NE(error, std::nullopt);
    // The fixed opening tells the user that the copy can be relied on. The system's reason follows
    // it and is left open here.
    EXPECT_TRUE(error->starts_with("The copy is complete, but the original could not be removed: "))
        << *error;
    // Nothing is lost: the whole copy stands under its name, and what could not be removed is still
    // at its old place.
    expectSameTree(other.path() + "/Project");
    EXPECT_EQ(readFile(source + "/sub/deep.bin"), std::string(70000, 'x'));
    EXPECT_EQ(listFolder(other.path()), std::vector<std::string>{"Project"});
    // What is left of the original is back under its own name, not under the hidden one it was
    // being removed under.
    EXPECT_EQ(listFolder(path("from")), std::vector<std::string>{"Project"});
}

TEST_F(FileSystemTest, MovesADanglingLinkAsALink) {
    ASSERT_EQ(::symlink("/nowhere", path("dangling").c_str()), 0);
    // A link counts as existing even though its target does not, so the check must not follow it.
    EXPECT_TRUE(FileSystem::exists(path("dangling")));
    ASSERT_TRUE(std::filesystem::create_directories(path("d")));
    ASSERT_EQ(FileSystem::move(path("dangling"), path("d/dangling")), std::nullopt);
    EXPECT_EQ(linkTarget(path("d/dangling")), "/nowhere");
    EXPECT_FALSE(FileSystem::exists(path("dangling")));
}

TEST_F(FileSystemTest, RemoveDeletesLinksNotWhatTheyPointTo) {
    writeFile(path("keep/precious.txt"), "keep");
    writeFile(path("doomed/a/b/c.txt"), "c");
    // A removal that followed this link would empty keep, which lies outside the doomed tree.
    ASSERT_EQ(::symlink(path("keep").c_str(), path("doomed/a/to-keep").c_str()), 0);
    // Without write permission on b, an ordinary user cannot delete c.txt, so the removal has to
    // make the folder writable first.
    ASSERT_EQ(::chmod(path("doomed/a/b").c_str(), 0500), 0);
    ASSERT_EQ(FileSystem::remove(path("doomed/")), std::nullopt);
    EXPECT_FALSE(exists(path("doomed")));
    EXPECT_EQ(readFile(path("keep/precious.txt")), "keep");
    EXPECT_EQ(FileSystem::remove(path("doomed")), "No such file or directory");
}

TEST_F(FileSystemTest, ByteSizeSumsRegularFilesOnly) {
    writeFile(path("f/ten.txt"), "0123456789");
    writeFile(path("large.bin"), std::string(5000, 'x'));
    ASSERT_EQ(::symlink(path("large.bin").c_str(), path("f/link").c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directories(path("f/empty")));
    // Only ten.txt counts. The link adds neither the 5000 bytes of its target nor the length of
    // its own text.
    EXPECT_EQ(FileSystem::byteSize(path("f")), 10);
    // An empty folder measures 0, whereas a missing path has no size at all, and callers can tell
    // the two apart.
    EXPECT_EQ(FileSystem::byteSize(path("f/empty")), 0);
    EXPECT_EQ(FileSystem::byteSize(path("large.bin")), 5000);
    EXPECT_EQ(FileSystem::byteSize(path("missing")), std::nullopt);
}

TEST_F(FileSystemTest, SameFileSeesThroughLinksDotsAndHardLinks) {
    writeFile(path("a/b"), "b");
    writeFile(path("a/c"), "c");
    ASSERT_EQ(::symlink(path("a/b").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(::link(path("a/b").c_str(), path("hard").c_str()), 0);
    EXPECT_TRUE(FileSystem::isSameFile(path("a/b"), path("link")));
    EXPECT_TRUE(FileSystem::isSameFile(path("a/./b"), path("a/b")));
    // Two names of one inode share neither text nor link target, so only the file's identity on
    // disk can match them.
    EXPECT_TRUE(FileSystem::isSameFile(path("hard"), path("a/b")));
    EXPECT_TRUE(FileSystem::isSameFile(path("gone/./x"), path("gone/x")));
    // Only the text of a missing path can match: "gone/.." is taken out, the kernel would refuse it.
    EXPECT_TRUE(FileSystem::isSameFile(path("a/b"), path("a/gone/../b")));
    EXPECT_TRUE(FileSystem::isSameFile(path("a/gone/../b"), path("a/b")));
    // This reduces to a/c2, which does not exist and differs from a/b as text, so neither way of
    // comparing matches.
    EXPECT_FALSE(FileSystem::isSameFile(path("a/b"), path("a/gone/../c2")));
    EXPECT_FALSE(FileSystem::isSameFile(path("a/b"), path("a/c")));
    EXPECT_FALSE(FileSystem::isSameFile(path("gone"), path("a/b")));
}

TEST(FileSystem, StandardizedPathResolvesDotsAsText) {
    struct Case {
        std::string path, standardized;
    };
    // Taking /a/./b/../c step by step, the dot is dropped, the two dots take b away, and /a/c
    // remains. At the root there is nothing left to take away, so /.. stays /.
    const Case cases[] = {
        {"/", "/"},   {"/usr/", "/usr"},   {"//usr//lib/", "/usr/lib"}, {"/a/./b/../c", "/a/c"},
        {"/..", "/"}, {"/a/b/../..", "/"}, {"/System/", "/System"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSystem::standardizedPath(c.path), c.standardized) << c.path;
    // With a null buffer glibc allocates the result itself, so it is freed below.
    char* cwd = ::getcwd(nullptr, 0);
    EXPECT_EQ(FileSystem::standardizedPath("x/../y"), FileSystem::standardizedPath(std::string(cwd) + "/y"));
    std::free(cwd);
}

class FileSystemFolders : public testing::TempHome {};

TEST_F(FileSystemFolders, TellsFoldersAndLinksToFoldersFromEverythingElse) {
    writeFile(path("box/file.txt"), "x");
    ASSERT_EQ(::symlink(path("box").c_str(), path("to-box").c_str()), 0);
    ASSERT_EQ(::symlink(path("box/file.txt").c_str(), path("to-file").c_str()), 0);
    const std::pair<std::string, bool> cases[] = {
        {path("box"), true},           {path("box/"), true},     {path("to-box"), true},
        {path("box/file.txt"), false}, {path("to-file"), false}, {path("missing"), false},
    };
    for (const auto& [where, isFolder] : cases)
        EXPECT_EQ(FileSystem::isDirectory(where), isFolder) << where;
}

TEST_F(FileSystemFolders, CreatesOneFolderAndNeverOverAnything) {
    EXPECT_EQ(FileSystem::createDirectory(path("New")), std::nullopt);
    EXPECT_TRUE(FileSystem::isDirectory(path("New")));

    writeFile(path("taken"), "keep");
    // The three calls run in the order written. New already exists from above, taken is a file,
    // and the last has no parent, which must not be created on the way.
    const auto errors = {FileSystem::createDirectory(path("New")), FileSystem::createDirectory(path("taken")),
                         FileSystem::createDirectory(path("no/such/parent"))};
    for (const auto& error : errors)
        EXPECT_TRUE(error.has_value());
    EXPECT_EQ(readFile(path("taken")), "keep");
    EXPECT_FALSE(exists(path("no")));
}

TEST_F(FileSystemFolders, NamesTheLinksInAFolderAndNothingElse) {
    writeFile(path("f/a.txt"), "a");
    writeFile(path("f/sub/inner"), "not read");
    ASSERT_EQ(::symlink("a.txt", path("f/to-file").c_str()), 0);
    ASSERT_EQ(::symlink("sub", path("f/to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", path("f/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("a.txt", path("f/sub/deeper").c_str()), 0);
    // What a link leads to does not matter, so the dangling one is listed too. The link
    // f/sub/deeper is missing because subfolders are not entered.
    EXPECT_EQ(FileSystem::linkNames(path("f")),
              (std::unordered_set<std::string>{"to-file", "to-folder", "dangling"}));
    EXPECT_EQ(FileSystem::linkNames(path("f/")), FileSystem::linkNames(path("f")));
    EXPECT_EQ(FileSystem::linkNames(path("f/sub")), (std::unordered_set<std::string>{"deeper"}));
    // A file or a missing path gives no value instead of an empty set, so it cannot be mistaken
    // for a folder without links.
    EXPECT_EQ(FileSystem::linkNames(path("f/a.txt")), std::nullopt);
    EXPECT_EQ(FileSystem::linkNames(path("missing")), std::nullopt);
}

TEST_F(FileSystemFolders, PointsALinkAnewAndNothingButALink) {
    writeFile(path("f/a.txt"), "a");
    writeFile(path("f/b.txt"), "b");
    ASSERT_EQ(::symlink("a.txt", path("f/link").c_str()), 0);
    EXPECT_EQ(FileSystem::linkTarget(path("f/link")), "a.txt");
    EXPECT_EQ(FileSystem::linkTarget(path("f/a.txt")), std::nullopt);
    EXPECT_EQ(FileSystem::linkTarget(path("f/none")), std::nullopt);

    const std::string longText(300, 'x'); // longer than a first read takes
    for (const std::string& text : {std::string("b.txt"), std::string("../f/a.txt"), longText}) {
        // The slash has to be taken off first, since the kernel would otherwise follow the link to
        // its target. The old target is no help either: by the last round it is merely text to be
        // replaced.
        ASSERT_EQ(FileSystem::pointLink(path("f/link/"), text), std::nullopt);
        EXPECT_EQ(FileSystem::linkTarget(path("f/link")), text);
    }
    // Only the link and the two files: no hidden name left behind.
    EXPECT_EQ(listFolder(path("f")), (std::vector<std::string>{"a.txt", "b.txt", "link"}));

    // A regular file must not be turned into a link, and a missing name must not be created as
    // one.
    EXPECT_EQ(FileSystem::pointLink(path("f/a.txt"), "b.txt"), "Invalid argument");
    EXPECT_EQ(readFile(path("f/a.txt")), "a");
    EXPECT_EQ(FileSystem::pointLink(path("f/none"), "b.txt"), "No such file or directory");
    EXPECT_EQ(listFolder(path("f")), (std::vector<std::string>{"a.txt", "b.txt", "link"}));
}

// The leftovers of a job are removed as they stand: a link among them goes as a link, what it leads to
// stays and is not counted, and a folder that is itself a link is not entered at all.
TEST_F(FileSystemTest, RemovingNamedEntriesNeverFollowsALink) {
    const std::string folder = path("dest");
    writeFile(folder + "/.job-1/inside.bin", std::string(1000, 'x'));
    // The folder's own content has to go although its mode forbids writing, as in the plain
    // removal test.
    EXPECT_EQ(::chmod((folder + "/.job-1").c_str(), 0500), 0);
    writeFile(folder + "/.job-2", std::string(10, 'y'));
    writeFile(path("precious/file.txt"), std::string(5000, 'p'));
    ASSERT_EQ(::symlink(path("precious").c_str(), (folder + "/.job-3").c_str()), 0);
    writeFile(folder + "/keep.txt", "k");
    const auto isNamed = [](std::string_view name) { return name.starts_with(".job-"); };

    auto removed = FileSystem::removeNamed(folder, isNamed);
    // Folder entries come in no fixed order, so the results are sorted before they are checked by
    // index.
    std::sort(removed.begin(), removed.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(removed[0].path, folder + "/.job-1");
    EXPECT_EQ(removed[0].bytes, 1000);
    EXPECT_EQ(removed[1].bytes, 10);
    EXPECT_EQ(removed[2].path, folder + "/.job-3");
    // The link is reported as removed with 0 bytes, although the folder it leads to holds 5000.
    EXPECT_EQ(removed[2].bytes, 0);
    for (const auto& each : removed)
        EXPECT_EQ(each.error, std::nullopt) << each.path;
    EXPECT_EQ(listFolder(folder), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(readFile(path("precious/file.txt")), std::string(5000, 'p'));

    writeFile(path("other/.job-4"), "o");
    ASSERT_EQ(::symlink(path("other").c_str(), path("through").c_str()), 0);
    // The given folder is itself a link, so the result is empty even though other holds an entry
    // whose name matches.
    EXPECT_TRUE(FileSystem::removeNamed(path("through"), isNamed).empty());
    EXPECT_TRUE(exists(path("other/.job-4")));
}

} // namespace
} // namespace veltrip
