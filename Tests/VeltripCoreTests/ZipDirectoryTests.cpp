/*
 * Checks ZipDirectory::read against archives whose contents are known to the byte: ones built with
 * StoredZipWriter, which takes names and sizes that ordinary tools avoid, and one made by the zip
 * program. The first test compares complete entry records and holds two of the archives against
 * ZipTool::listEntries as well. The second tells files without a readable directory, which give
 * nullopt, from an archive without entries, which gives an empty list.
 */
#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipDirectory.h"
#include "VeltripCore/Archives/ZipTool.h"

#include "StoredZipWriter.h"
#include "TempHome.h"

#include <filesystem>
#include <zlib.h>

namespace veltrip {
namespace {

using Archives::ZipEntryDetail;
using testing::StoredZipWriter;
using Kind = StoredZipWriter::Kind;

std::uint32_t crcOf(const std::string& content) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
}

class ZipDirectoryTest : public testing::TempHome {
protected:
    std::string zipProgram(const std::vector<std::string>& arguments, const std::string& folder) {
        std::vector<std::string> command{"/bin/sh", "-c", "cd \"$0\" && exec /usr/bin/zip \"$@\"", folder};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testing::runProcess(command).output;
    }
};

TEST_F(ZipDirectoryTest, ReadsExactNamesSizesLinksAndWhatIsEncrypted) {
    const StoredZipWriter hostile = StoredZipWriter()
                                        .add("dir/", "", Kind::folder)
                                        .add("new\nline.txt", "two\nlines")
                                        .add("up", "../..", Kind::link)
                                        .add("caf\xe9", "latin")
                                        .addUnderstated("big.bin", std::string(1000, 'z'), 1000);
    // Members go by position: name, size, checksum, link flag, encrypted flag, link target,
    // method. A link's size is the length of its target, 5 for "../..". The 8 for big.bin is
    // deflate, and the 1000 it lists is its true size here.
    const std::vector<ZipEntryDetail> expected{
        {"dir/", 0, crcOf("")},
        {"new\nline.txt", 9, crcOf("two\nlines")},
        {"up", 5, crcOf("../.."), true, false, "../.."},
        {"caf\xe9", 5, crcOf("latin")},
        {"big.bin", 1000, crcOf(std::string(1000, 'z')), false, false, std::nullopt, 8},
    };
    // Both variants start from copies, so asZip64 leaves hostile as it was for sfx.zip.
    StoredZipWriter(hostile).write(path("plain.zip"));
    StoredZipWriter(hostile).asZip64().write(path("zip64.zip"));
    // A self-extractor: a program in front of the archive moves every offset.
    writeFile(path("sfx.zip"), std::string(777, '#') + hostile.bytes());
    for (const char* name : {"plain.zip", "zip64.zip", "sfx.zip"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ZipDirectory::read(path(name)), expected);
        // unzip agrees (it only warns about the self-extractor's program).
        if (std::string(name) == "sfx.zip")
            continue;
        const auto listed = ZipTool::listEntries(path(name), [](const std::string&) {});
        ASSERT_EQ(listed.entries.size(), 5u);
        EXPECT_EQ(listed.entries[1].placedPath, "newline.txt");
        EXPECT_EQ(listed.entries[2].kind, Archives::ZipEntry::Kind::link);
    }

    // zip's own: a deflated link, an encrypted file (whose link, were it one, could not be read).
    writeFile(path("src/secret.txt"), std::string(300, 's'));
    writeFile(path("src/target-with-a-long-repeating-name-" + std::string(100, 'r')), "t");
    std::filesystem::create_symlink("target-with-a-long-repeating-name-" + std::string(100, 'r'),
                                    path("src/link"));
    // -y stores the link itself instead of the file it names. The second call adds to the same
    // archive, so the link is entry 0 and secret.txt entry 1.
    zipProgram({"-q", "-y", "-9", path("own.zip"), "link"}, path("src"));
    zipProgram({"-q", "-P", "pw", path("own.zip"), "secret.txt"}, path("src"));
    const auto own = ZipDirectory::read(path("own.zip"));
    ASSERT_TRUE(own);
    ASSERT_EQ(own->size(), 2u);
    EXPECT_TRUE((*own)[0].isLink);
    EXPECT_EQ((*own)[0].linkTarget, "target-with-a-long-repeating-name-" + std::string(100, 'r'));
    EXPECT_FALSE((*own)[0].encrypted);
    EXPECT_EQ((*own)[1].name, "secret.txt");
    EXPECT_TRUE((*own)[1].encrypted);
    EXPECT_EQ((*own)[1].size, 300u);
}

TEST_F(ZipDirectoryTest, WhatIsNoArchiveHasNoDirectory) {
    writeFile(path("text.zip"), "not an archive at all");
    // The last 30 bytes are the 22-byte end record and 8 bytes of the directory, so cut.zip has
    // neither of them whole.
    const std::string whole = StoredZipWriter().add("a", std::string(100, 'a')).bytes();
    writeFile(path("cut.zip"), whole.substr(0, whole.size() - 30));
    // The end record claims more entries than the directory holds.
    std::string claims = whole;
    // Sets the low byte of the total entry count, 10 bytes into the 22-byte end record that closes
    // the archive, to 9 while the directory holds one entry.
    claims[claims.size() - 22 + 10] = 9;
    writeFile(path("claims.zip"), claims);
    std::filesystem::create_directories(path("folder.zip"));
    for (const char* name : {"text.zip", "cut.zip", "claims.zip", "folder.zip", "missing.zip"})
        EXPECT_EQ(ZipDirectory::read(path(name)), std::nullopt) << name;
    StoredZipWriter().write(path("empty.zip"));
    EXPECT_EQ(ZipDirectory::read(path("empty.zip")), std::vector<ZipEntryDetail>{});
}

} // namespace
} // namespace veltrip
