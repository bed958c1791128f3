/*
 * Builds real files, folders and links below a temporary home and checks what snapshot reads back
 * from them: order, kind, size and time. The last test takes a snapshot of two folders and hands
 * both to plan, so the disk reader and the comparison are run together. Contents must be written
 * before setTime is called, because a later write would move the modification time again.
 */
#include "VeltripCore/CompareSync/CompareSync.h"
#include "VeltripCore/CompareSync/CompareSyncSnapshot.h"

#include "TempHome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using namespace CompareSync;

class CompareSyncSnapshot : public testing::TempHome {
protected:
    // A failed assertion in this helper or in setTime leaves the helper alone; the calling test
    // carries on and reports its own failures after it.
    void makeFolder(const std::string& relative) { ASSERT_EQ(::mkdir(path(relative).c_str(), 0755), 0); }

    // Sets the item's own modification time; a link keeps its target untouched.
    void setTime(const std::string& relative, time_t seconds) {
        // The first element is the access time and the second the modification time. Zero
        // nanoseconds let the result equal a whole-second Date exactly.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    static std::vector<std::string> names(const std::vector<Entry>& entries) {
        std::vector<std::string> result;
        for (const auto& entry : entries)
            result.push_back(entry.relativePath);
        return result;
    }
};

TEST_F(CompareSyncSnapshot, ListsDirectChildrenHiddenOnesAndLinksAsThemselves) {
    makeFolder("src");
    writeFile(path("src/file10.txt"), "ten");
    writeFile(path("src/file2.txt"), "two!");
    writeFile(path("src/.hidden"), "h");
    // The leading blank belongs to the name: it must survive in relativePath, and it sorts ahead
    // of the dot of .hidden.
    writeFile(path("src/ a"), "blank first");
    makeFolder("src/sub");
    writeFile(path("src/sub/inner.txt"), "not listed");
    // The target is 5000 bytes long so that its size cannot be mistaken for the link's own, which
    // is the length of the path text stored in it.
    writeFile(path("big"), std::string(5000, 'x'));
    ASSERT_EQ(::symlink(path("big").c_str(), path("src/link").c_str()), 0);
    setTime("src/link", 1'000'000);
    setTime("src/file2.txt", 1'700'000'000);

    // The extra slash on the root must not show up in fullPath, which is expected with a single
    // separator.
    const auto entries = snapshot(path("src") + "/");
    EXPECT_EQ(names(entries),
              (std::vector<std::string>{" a", ".hidden", "file2.txt", "file10.txt", "link", "sub"}));

    const auto& file2 = entries[2];
    EXPECT_EQ(file2.fullPath, path("src/file2.txt"));
    EXPECT_EQ(file2.kind, EntryKind::file);
    EXPECT_EQ(file2.byteSize, 4);
    EXPECT_EQ(file2.modifiedAt, Date::fromUnix(1'700'000'000));

    const auto& link = entries[4];
    EXPECT_EQ(link.kind, EntryKind::file);
    EXPECT_EQ(link.byteSize, static_cast<std::int64_t>(path("big").size())) << "the link's own size";
    EXPECT_EQ(link.modifiedAt, Date::fromUnix(1'000'000)) << "the link's own time";

    const auto& sub = entries[5];
    EXPECT_EQ(sub.kind, EntryKind::folder);
    EXPECT_FALSE(sub.byteSize.has_value());
}

// A missing path, a plain file, an empty folder and a blank path all give an empty list, so a
// caller cannot tell these cases apart from the result.
TEST_F(CompareSyncSnapshot, NothingToListGivesNoEntries) {
    writeFile(path("plain"), "x");
    makeFolder("empty");
    EXPECT_TRUE(snapshot(path("missing")).empty());
    EXPECT_TRUE(snapshot(path("plain")).empty());
    EXPECT_TRUE(snapshot(path("empty")).empty());
    EXPECT_TRUE(snapshot("  ").empty());
}

TEST_F(CompareSyncSnapshot, ComparesTwoRealFolders) {
    makeFolder("src");
    makeFolder("dst");
    // A subfolder on both sides is one row, the same whatever it holds.
    makeFolder("src/sub");
    makeFolder("dst/sub");
    writeFile(path("src/sub/only-in-source.txt"), "x");
    // A hidden file takes part like any other.
    writeFile(path("src/.env"), "new contents");
    // The source holds 12 bytes and this one 3, so the row is changed by size whatever the two
    // write times are.
    writeFile(path("dst/.env"), "old");
    writeFile(path("src/fresh"), "f");
    writeFile(path("dst/extra"), "e");
    writeFile(path("src/same"), "s");
    writeFile(path("dst/same"), "s");
    // With one byte on both sides and equal times, neither size nor time can turn this row into a
    // change.
    setTime("src/same", 1000);
    setTime("dst/same", 1000);

    const Plan result = plan(path("src"), path("dst"), snapshot(path("src")), snapshot(path("dst")));
    std::vector<std::pair<std::string, RowState>> rows;
    for (const auto& row : result.rows)
        rows.emplace_back(row.relativePath, row.state);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, RowState>>{{".env", RowState::changed},
                                                                   {"extra", RowState::missing},
                                                                   {"fresh", RowState::newItem},
                                                                   {"same", RowState::same},
                                                                   {"sub", RowState::same}}));
    // Of the five rows two become operations. The item found only in the target is reported but
    // gets no operation, so nothing is removed there.
    EXPECT_EQ(result.executableOps(),
              (std::vector<CopyOp>{CopyOp(path("src/.env"), ".env", Action::update),
                                   CopyOp(path("src/fresh"), "fresh", Action::copyNew)}));
}

} // namespace
} // namespace veltrip
