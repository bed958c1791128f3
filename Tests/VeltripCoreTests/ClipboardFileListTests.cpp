/*
 * Checks how file lists offered by other programs are turned into local paths, from a plain URI
 * list and from the variant that starts with a copy or cut line.
 */
#include "VeltripCore/Shuttle/ClipboardFileList.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using Strings = std::vector<std::string>;

// Comments, other schemes and other hosts are skipped without spoiling the rest; "localhost"
// counts as local. A trailing slash is dropped, and %FF stays a raw byte because file names need
// not be valid UTF-8.
TEST(ClipboardFileList, URIListKeepsLocalFilesInOrderByteForByte) {
    const std::string list = "# copied\r\n"
                             "file:///home/u/b%20c.txt\r\n"
                             "sftp://host/etc/passwd\r\n"
                             "file://otherhost/etc/shadow\r\n"
                             "\r\n"
                             "file:///home/u/caf%C3%A9/\r\n"
                             "file:///home/u/raw%FF\r\n"
                             "file://localhost/a";
    EXPECT_EQ(ClipboardFileList::fromURIList(list),
              (Strings{"/home/u/b c.txt", "/home/u/café", "/home/u/raw\xFF", "/a"}));
    EXPECT_EQ(ClipboardFileList::fromURIList(""), Strings{});
    // %2F would decode to a slash inside a name, so that entry is dropped.
    EXPECT_EQ(ClipboardFileList::fromURIList("/home/u/not-a-uri\nfile:///x%2Fy\n"), Strings{});
}

TEST(ClipboardFileList, GnomeCopiedFilesNeedsItsCopyOrCutLine) {
    EXPECT_EQ(ClipboardFileList::fromGnomeCopiedFiles("copy\nfile:///a\nfile:///b"), (Strings{"/a", "/b"}));
    EXPECT_EQ(ClipboardFileList::fromGnomeCopiedFiles("cut\nfile:///a\n"), Strings{"/a"});
    EXPECT_EQ(ClipboardFileList::fromGnomeCopiedFiles("file:///a\nfile:///b"), Strings{});
    EXPECT_EQ(ClipboardFileList::fromGnomeCopiedFiles(""), Strings{});
}

} // namespace
} // namespace veltrip
