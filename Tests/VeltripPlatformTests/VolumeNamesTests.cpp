/*
 * Checks how a volume's letter-case rule and longest name are found, from three sides. A table of
 * file system types tests the pure decision without touching a disk. The other tests work in the
 * fixture's temporary home: one asks about whole volumes, the home's and a small tmpfs mounted for
 * the test, and one asks what a single file's name reveals.
 */
#include "SmallVolume.h"
#include "TempHome.h"

#include "VeltripPlatform/VolumeNames.h"

#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using VolumeNames::LetterCase;

class VolumeNamesTest : public testing::TempHome {};

TEST(VolumeNames, WhatAFileSystemSaysOfLetterCase) {
    struct Case {
        const char* what;
        long type;
        bool casefolded;
        LetterCase expected;
    };
    // ext4 and tmpfs each appear twice with the same type, so the casefolded flag alone turns
    // respected into ignored. Types that cannot settle the question must give unknown rather than
    // a guess.
    const Case cases[] = {
        {"vfat", MSDOS_SUPER_MAGIC, false, LetterCase::ignored},
        {"exfat", static_cast<long>(EXFAT_SUPER_MAGIC), false, LetterCase::ignored},
        {"ext4", EXT4_SUPER_MAGIC, false, LetterCase::respected},
        {"a casefolded ext4 folder", EXT4_SUPER_MAGIC, true, LetterCase::ignored},
        {"tmpfs", TMPFS_MAGIC, false, LetterCase::respected},
        {"a casefolded tmpfs folder", TMPFS_MAGIC, true, LetterCase::ignored},
        {"btrfs", static_cast<long>(BTRFS_SUPER_MAGIC), false, LetterCase::respected},
        {"FUSE, as ntfs-3g", 0x65735546, false, LetterCase::unknown},
        {"xfs, which may be made to ignore case", XFS_SUPER_MAGIC, false, LetterCase::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeNames::letterCaseOfFileSystem(c.type, c.casefolded), c.expected) << c.what;
}

TEST_F(VolumeNamesTest, ThisMachinesVolumesRespectLetterCaseAndTakeNamesOf255Bytes) {
    EXPECT_EQ(VolumeNames::letterCase(root()), LetterCase::respected);
    EXPECT_EQ(VolumeNames::nameMax(root()), 255u);
    // The limit is what the volume holds to.
    writeFile(path(std::string(255, 'n')), "");
    EXPECT_TRUE(exists(path(std::string(255, 'n'))));
    // One byte over the limit has to fail for its length alone; mkdir is called directly so that
    // errno can be read straight after it.
    EXPECT_NE(::mkdir(path(std::string(256, 'n')).c_str(), 0755), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);

    testing::SmallVolume volume(path("small"), 1 << 20);
    if (!volume.mounted())
        GTEST_SKIP() << "no right to mount a tmpfs here";
    EXPECT_EQ(VolumeNames::letterCase(volume.path()), LetterCase::respected);
    EXPECT_EQ(VolumeNames::nameMax(volume.path()), 255u);
}

TEST_F(VolumeNamesTest, AnItemTellsWhetherItsVolumeIgnoresLetterCase) {
    writeFile(path("Case.txt"), "");
    writeFile(path("123"), "");
    writeFile(path("Linked.txt"), "");
    // Both spellings now name one file, just as they would on a volume that ignores case, so
    // finding the second proves nothing. Other.txt and oTHER.TXT are two separate files, which
    // only a case-respecting volume can hold.
    ASSERT_EQ(::link(path("Linked.txt").c_str(), path("lINKED.TXT").c_str()), 0);
    writeFile(path("Other.txt"), "");
    writeFile(path("oTHER.TXT"), "");
    EXPECT_EQ(VolumeNames::letterCaseSeenBy(path("Case.txt")), LetterCase::respected);
    EXPECT_EQ(VolumeNames::letterCaseSeenBy(path("Other.txt")), LetterCase::respected);
    // Nothing to turn over, nothing there, or a hard link that cannot be told from the item itself.
    EXPECT_EQ(VolumeNames::letterCaseSeenBy(path("123")), LetterCase::unknown);
    EXPECT_EQ(VolumeNames::letterCaseSeenBy(path("gone.txt")), LetterCase::unknown);
    EXPECT_EQ(VolumeNames::letterCaseSeenBy(path("Linked.txt")), LetterCase::unknown);
}

} // namespace
} // namespace veltrip
