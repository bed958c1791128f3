/*
 * Checks how duplicate groups become the rows and texts of a review list. The model puts a header
 * row before the members of its group, marks members as kept or to be trashed, and sums up counts
 * and bytes over the groups. Expected values are compared as whole rows, so wording, order and
 * disposition are fixed together.
 */
#include "VeltripCore/Duplicates/DuplicateReview.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using DuplicateReview::Disposition;
using DuplicateReview::Row;

TEST(DuplicateReview, NoGroups) {
    const auto model = DuplicateReview::model({});
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model, (DuplicateReview::Model{{}, "No duplicates found.", 0, 0, 0}));
}

TEST(DuplicateReview, OneGroupInTheSingular) {
    const auto model = DuplicateReview::model({{2048, "s", {"/a/x.txt", "/b/x.txt"}}});
    EXPECT_FALSE(model.isEmpty());
    // A header row carries no path and no disposition. A member row splits its path into name and
    // folder, so /a/x.txt becomes "x.txt" in "/a".
    EXPECT_EQ(model.rows, (std::vector<Row>{
                              {true, "2 copies \u00b7 2 KB each", "reclaim 2 KB", Disposition::none, ""},
                              {false, "x.txt", "/a", Disposition::keep, "/a/x.txt"},
                              {false, "x.txt", "/b", Disposition::trash, "/b/x.txt"},
                          }));
    EXPECT_EQ(model.summary, "1 group \u00b7 1 duplicate file \u00b7 2 KB reclaimable");
    EXPECT_EQ(model.groupCount, 1);
    EXPECT_EQ(model.duplicateCount, 1);
    EXPECT_EQ(model.reclaimableBytes, 2048);
}

TEST(DuplicateReview, SeveralGroupsInThePlural) {
    const auto model =
        DuplicateReview::model({{100, "s", {"/d/a", "/d/b", "/d/c"}}, {10, "t", {"/top", "/d/e"}}});
    // The first group frees 2 x 100 bytes and the second 1 x 10, which makes 210 bytes from 3
    // files.
    EXPECT_EQ(model.summary, "2 groups \u00b7 3 duplicate files \u00b7 210 bytes reclaimable");
    EXPECT_EQ(model.duplicateCount, 3);
    EXPECT_EQ(model.reclaimableBytes, 210);
    // One header and three members, then one header and two members: 4 + 3 = 7. Row 5 is therefore
    // the first member of the second group.
    ASSERT_EQ(model.rows.size(), 7u);
    // "copies" does not change with the count; a file at the top of the volume lies in "/".
    EXPECT_EQ(model.rows[0].title, "3 copies \u00b7 100 bytes each");
    EXPECT_EQ(model.rows[0].detail, "reclaim 200 bytes");
    EXPECT_EQ(model.rows[5], (Row{false, "top", "/", Disposition::keep, "/top"}));
    EXPECT_EQ(model.rows[6].disposition, Disposition::trash);
}

TEST(DuplicateReview, FilesWithOtherNamesAreKeptAndReclaimNothing) {
    // orig.bin and its hard link are one file, listed once as hardlink.bin.
    const auto model =
        DuplicateReview::model({{600'000, "s", {"/d/hardlink.bin", "/d/copy (1).bin"}, {"/d/hardlink.bin"}},
                                {1000, "t", {"/d/x", "/d/y"}, {"/d/x", "/d/y"}}});
    EXPECT_EQ(model.rows,
              (std::vector<Row>{
                  {true, "2 copies \u00b7 585.9 KB each", "reclaim 585.9 KB", Disposition::none, ""},
                  {false, "hardlink.bin", "/d", Disposition::keep, "/d/hardlink.bin"},
                  {false, "copy (1).bin", "/d", Disposition::trash, "/d/copy (1).bin"},
                  {true, "2 copies \u00b7 1000 bytes each", "nothing to reclaim: hard links",
                   Disposition::none, ""},
                  {false, "x", "/d", Disposition::keep, "/d/x"},
                  {false, "y", "/d", Disposition::keep, "/d/y"},
              }));
    EXPECT_EQ(model.duplicateCount, 1);
    EXPECT_EQ(model.reclaimableBytes, 600'000);
    // The group that frees nothing still counts as a group, but adds no duplicate file.
    EXPECT_EQ(model.summary, "2 groups \u00b7 1 duplicate file \u00b7 585.9 KB reclaimable");
}

TEST(DuplicateReview, CleanupKeptNote) {
    // Zero and negative counts give no note at all, so a caller has no text to show.
    EXPECT_EQ(DuplicateReview::cleanupKeptNote(-1), std::nullopt);
    EXPECT_EQ(DuplicateReview::cleanupKeptNote(0), std::nullopt);
    EXPECT_EQ(DuplicateReview::cleanupKeptNote(1), "1 file was kept because it changed after the scan.");
    EXPECT_EQ(DuplicateReview::cleanupKeptNote(3), "3 files were kept because they changed after the scan.");
}

} // namespace
} // namespace veltrip
