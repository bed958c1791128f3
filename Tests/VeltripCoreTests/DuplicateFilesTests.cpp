/*
 * Checks duplicate detection on real files in a temporary folder. A shared fixture mixes equal,
 * nearly equal, hidden, linked, empty and piped items. The group tests take the entry list first,
 * then obtain signatures and hand both to DuplicateScan::groups, which decides what belongs
 * together. The list is a snapshot, so hashing must cope with a file that has since vanished or
 * changed type; it answers with a missing signature instead of an error.
 */
#include "VeltripCore/Duplicates/DuplicateFiles.h"

#include "VeltripCore/FileOps/FileDigest.h"

#include "TempHome.h"

#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

class DuplicateFilesTest : public testing::TempHome {
protected:
    // Content whose bytes depend on `seed`, so two seeds give two different files.
    static std::string pattern(std::size_t size, unsigned seed) {
        // The seed shifts the bytes by a multiple of 17, so equal sizes with seeds 1 and 2 differ
        // from byte 0 on: 17 against 34.
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = char((i * 131 + i / 7 + seed * 17) & 0xff);
        return content;
    }

    // A folder holding every kind of thing the scan must sort out.
    std::string makeFixture() {
        const std::string folder = path("scan");
        const std::string photo = pattern(100, 1);
        writeFile(folder + "/photo.jpg", photo);
        writeFile(folder + "/photo 2.jpg", photo);
        writeFile(folder + "/sub/photo.jpg", photo);
        writeFile(folder + "/sub/photo 3.jpg", photo);
        writeFile(folder + "/.hidden.jpg", photo);
        // EXPECT rather than ASSERT, because a fatal assertion needs a void function and this one
        // returns the folder.
        EXPECT_EQ(::symlink("photo.jpg", (folder + "/link.jpg").c_str()), 0);

        // These two are 100 bytes long like the photos, so one size bucket holds four listed files
        // with three different contents.
        std::string lastByte = pattern(100, 2);
        writeFile(folder + "/last-a.txt", lastByte);
        lastByte.back() ^= 1;
        writeFile(folder + "/last-b.txt", lastByte);

        std::string tail = pattern(200'000, 3);
        writeFile(folder + "/tail-a.bin", tail);
        // The change sits far behind the start, so the two files look alike at the head and only a
        // full read tells them apart.
        tail[150'000] ^= 1;
        writeFile(folder + "/tail-b.bin", tail);

        const std::string big = pattern(200'000, 4);
        writeFile(folder + "/big1.bin", big);
        writeFile(folder + "/big2.bin", big);
        // Three names now stand for two files. The new name sorts after big1.bin, so big1.bin is
        // the one the listing shows.
        EXPECT_EQ(::link((folder + "/big1.bin").c_str(), (folder + "/zz-hardlink.bin").c_str()), 0);

        // The numbers show whether names sort by value, 2 before 10, or character by character,
        // which would put empty10 ahead of empty2.
        for (const char* name : {"empty1", "empty2", "empty10"})
            writeFile(folder + "/" + name, "");
        // Opening a pipe for reading normally waits for a writer, so a scan that tried to read
        // this one would hang the test.
        EXPECT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
        writeFile(folder + "/unique.txt", pattern(321, 5));
        return folder;
    }
};

TEST_F(DuplicateFilesTest, ListsThePlainFilesOfOneFolderOnceInFileManagerOrder) {
    const std::string folder = makeFixture();
    std::vector<std::string> listed;
    // The folder is passed with a trailing slash but cut off without it: a doubled slash in the
    // entry paths would leave a "/" before the names.
    for (const auto& entry : DuplicateFiles::entries(folder + "/"))
        listed.push_back(entry.path.substr(folder.size() + 1));
    // Left out are the contents of sub, the hidden file, the symlink, the pipe and the second name
    // of big1.bin.
    EXPECT_EQ(listed, (std::vector<std::string>{"big1.bin", "big2.bin", "empty1", "empty2", "empty10",
                                                "last-a.txt", "last-b.txt", "photo.jpg", "photo 2.jpg",
                                                "tail-a.bin", "tail-b.bin", "unique.txt"}));
    // big1.bin has a second name, zz-hardlink.bin, and so frees nothing when it goes.
    EXPECT_EQ(DuplicateFiles::entries(folder).front(),
              DuplicateScan::Entry(folder + "/big1.bin", 200'000, true));
    EXPECT_FALSE(DuplicateFiles::entries(folder).back().hasOtherNames);

    // A missing folder, a plain file and an empty path give an empty list, not a failure.
    EXPECT_TRUE(DuplicateFiles::entries(path("missing")).empty());
    EXPECT_TRUE(DuplicateFiles::entries(folder + "/unique.txt").empty());
    EXPECT_TRUE(DuplicateFiles::entries("").empty());
}

TEST_F(DuplicateFilesTest, FindsExactlyTheDuplicateGroupsOfAFolder) {
    const std::string folder = makeFixture();
    const auto entries = DuplicateFiles::entries(folder);
    const auto signatures = DuplicateFiles::signatures(entries, 4);
    // A path absent from the map becomes nullopt, which makes groups drop that file. This is how
    // files skipped by the head comparison stay out of the result.
    const auto lookup = [&](const std::string& p) -> std::optional<std::string> {
        auto it = signatures.find(p);
        return it == signatures.end() ? std::nullopt : std::optional(it->second);
    };
    const auto groups = DuplicateScan::groups(entries, lookup);

    const auto at = [&](const char* name) { return folder + "/" + name; };
    // Groups come by the bytes they free: 200,000 for the big pair, 100 for the photos, 0 for the
    // empty files. The tail files share the big pair's size, but their full digests differ, so
    // they form no group.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].paths, (std::vector<std::string>{at("big1.bin"), at("big2.bin")}));
    EXPECT_EQ(groups[0].signature, FileDigest::sha256Hex(at("big1.bin")));
    EXPECT_EQ(groups[1].paths, (std::vector<std::string>{at("photo.jpg"), at("photo 2.jpg")}));
    EXPECT_EQ(groups[2].paths, (std::vector<std::string>{at("empty1"), at("empty2"), at("empty10")}));
    // Empty files have a signature too, so they group with one another instead of dropping out.
    EXPECT_EQ(groups[2].signature, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    // The pool reads whole only the files whose head another file shares, and groups as a full
    // read of every same-size file would.
    EXPECT_EQ(signatures.count(at("last-a.txt")), 0u);
    // Present although tail-a.bin has no duplicate: its head matches that of tail-b.bin, so it had
    // to be read to the end.
    EXPECT_EQ(signatures.count(at("tail-a.bin")), 1u);
    EXPECT_EQ(signatures.count(at("unique.txt")), 0u);
    EXPECT_EQ(DuplicateScan::groups(entries, DuplicateFiles::contentSignature), groups);
    EXPECT_EQ(DuplicateScan::groups(entries,
                                    [&](const std::string& p) {
                                        // The whole map is built again for each path asked about,
                                        // with 1 in place of 4; that argument must not change the
                                        // groups.
                                        auto one = DuplicateFiles::signatures(entries, 1);
                                        auto it = one.find(p);
                                        return it == one.end() ? std::nullopt : std::optional(it->second);
                                    }),
              groups);
}

TEST_F(DuplicateFilesTest, AFileWithOtherNamesIsTheCopyThatStays) {
    const std::string folder = path("links");
    const std::string content = pattern(600'000, 6);
    writeFile(folder + "/orig.bin", content);
    ASSERT_EQ(::link((folder + "/orig.bin").c_str(), (folder + "/hardlink.bin").c_str()), 0);
    writeFile(folder + "/copy (1).bin", content);
    // orig.bin and hardlink.bin are one file, and the listing keeps the name that sorts first, so
    // two entries remain from three names.
    const auto entries = DuplicateFiles::entries(folder);
    const auto groups = DuplicateScan::groups(entries, DuplicateFiles::contentSignature);
    ASSERT_EQ(groups.size(), 1u);
    // One name for the linked file, listed first, kept all the same.
    EXPECT_EQ(groups[0].paths,
              (std::vector<std::string>{folder + "/copy (1).bin", folder + "/hardlink.bin"}));
    EXPECT_EQ(groups[0].keptPaths(), std::vector<std::string>{folder + "/hardlink.bin"});
    EXPECT_EQ(groups[0].trashPaths(), std::vector<std::string>{folder + "/copy (1).bin"});
    // One copy goes, so 1 x 600,000 bytes come free.
    EXPECT_EQ(groups[0].reclaimableBytes(), 600'000);
    EXPECT_TRUE(DuplicateFiles::hasOtherNames(folder + "/orig.bin"));
    EXPECT_FALSE(DuplicateFiles::hasOtherNames(folder + "/copy (1).bin"));
    // A file that cannot be found counts as having no other names.
    EXPECT_FALSE(DuplicateFiles::hasOtherNames(folder + "/gone.bin"));
}

TEST_F(DuplicateFilesTest, SignaturesReadOnlyRegularFilesWithoutFollowingLinks) {
    const std::string folder = makeFixture();
    EXPECT_EQ(DuplicateFiles::contentSignature(folder + "/photo.jpg"),
              FileDigest::sha256Hex(folder + "/photo.jpg"));
    EXPECT_EQ(DuplicateFiles::contentSignature(folder + "/link.jpg"), std::nullopt);
    EXPECT_EQ(DuplicateFiles::contentSignature(folder + "/pipe"), std::nullopt); // returns, never waits
    EXPECT_EQ(DuplicateFiles::contentSignature(folder + "/sub"), std::nullopt);
    EXPECT_EQ(DuplicateFiles::contentSignature(folder + "/missing"), std::nullopt);

    // A listed file replaced by a named pipe before hashing drops out instead of blocking the scan.
    auto entries = DuplicateFiles::entries(folder);
    // The entries were taken before this swap, so the stale list still names the path as an
    // ordinary file.
    ASSERT_EQ(::unlink((folder + "/photo 2.jpg").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/photo 2.jpg").c_str(), 0600), 0);
    EXPECT_EQ(DuplicateFiles::signatures(entries, 2).count(folder + "/photo 2.jpg"), 0u);
}

TEST_F(DuplicateFilesTest, SameContentComparesEveryByteOfTwoDistinctRegularFiles) {
    // Exactly one read block long, so a comparison working block by block meets the end of the
    // file right on a block boundary.
    const std::string block = pattern(FileDigest::readBlockSize, 6);
    std::string lastDiffers = block;
    lastDiffers.back() ^= 1;
    writeFile(path("block-a"), block);
    writeFile(path("block-b"), block);
    writeFile(path("block-c"), lastDiffers);
    writeFile(path("longer"), block + "x");
    writeFile(path("small-a"), "same");
    writeFile(path("small-b"), "same");
    writeFile(path("empty-a"), "");
    writeFile(path("empty-b"), "");
    ASSERT_EQ(::link(path("small-a").c_str(), path("small-hardlink").c_str()), 0);
    ASSERT_EQ(::symlink(path("small-a").c_str(), path("small-symlink").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);

    struct Case {
        const char* kept;
        const char* candidate;
        bool same;
    };
    // False means more than different bytes. It also covers two names of one file, a symlink on
    // either side, a pipe and a missing path, even where the readable content would match.
    const Case cases[] = {
        {"block-a", "block-b", true},  // one full block, then an empty one
        {"block-a", "block-c", false}, // only the last byte differs
        {"block-a", "longer", false},         {"small-a", "small-b", true},  {"empty-a", "empty-b", true},
        {"small-a", "small-a", false},        // one path
        {"small-a", "small-hardlink", false}, // one file under two names
        {"small-symlink", "small-a", false},  // a kept file replaced by a link to its candidate
        {"small-b", "small-symlink", false},  {"small-a", "pipe", false}, // returns at once
        {"pipe", "small-a", false},           {"small-a", "missing", false}, {"missing", "small-a", false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(DuplicateFiles::sameContent(path(each.kept), path(each.candidate)), each.same)
            << each.kept << " / " << each.candidate;
}

} // namespace
} // namespace veltrip
