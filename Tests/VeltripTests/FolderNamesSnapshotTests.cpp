#include "TempHome.h"

#include "Veltrip/Rename/FolderNamesSnapshot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veltrip {
namespace {

class FolderNamesSnapshotTest : public testing::TempHome {};

TEST_F(FolderNamesSnapshotTest, AnswersAsTheDiskDidWhenItWasRead) {
    ::mkdir(path("photos").c_str(), 0755);
    ::mkdir(path("photos/Trip").c_str(), 0755);
    writeFile(path("photos/IMG_1.JPG"), "1");
    writeFile(path("photos/notes.txt"), "n");
    const auto snapshot = FolderNamesSnapshot::read({path("photos/IMG_1.JPG"), path("photos/notes.txt")});

    struct Case {
        const char* name;
        bool exists;
    };
    for (const auto& [name, expected] :
         {Case{"IMG_1.JPG", true}, Case{"Trip", true}, Case{"notes.txt", true}, Case{"img_1.jpg", false},
          Case{"IMG_2.JPG", false}, Case{".", true}, Case{"..", true}})
        EXPECT_EQ(snapshot.exists(path("photos/") + name), expected) << name;

    // Typing asks again and again: what appears later is seen only by a new reading.
    writeFile(path("photos/IMG_2.JPG"), "2");
    EXPECT_FALSE(snapshot.exists(path("photos/IMG_2.JPG")));
    EXPECT_TRUE(FolderNamesSnapshot::read({path("photos/IMG_1.JPG")}).exists(path("photos/IMG_2.JPG")));
}

TEST_F(FolderNamesSnapshotTest, WhatTheListingCannotAnswerExactlyGoesToTheDisk) {
    ::mkdir(path("a").c_str(), 0755);
    ::mkdir(path("b").c_str(), 0755);
    writeFile(path("a/x.txt"), "x");
    const auto snapshot = FolderNamesSnapshot::read({path("a/x.txt"), path("gone/y.txt")});

    // A folder that was not among the items, one that could not be read, and a name outside plain
    // ASCII, which a volume may find in another normal form.
    writeFile(path("b/later.txt"), "l");
    ::mkdir(path("gone").c_str(), 0755);
    writeFile(path("gone/later.txt"), "l");
    writeFile(path("a/\xC3\xA9t\xC3\xA9.txt"), "e");
    EXPECT_TRUE(snapshot.exists(path("b/later.txt")));
    EXPECT_TRUE(snapshot.exists(path("gone/later.txt")));
    EXPECT_TRUE(snapshot.exists(path("a/\xC3\xA9t\xC3\xA9.txt")));
    EXPECT_FALSE(snapshot.exists(path("b/nothing.txt")));

    // A folder whose only names have no letters cannot show whether it ignores case.
    ::mkdir(path("digits").c_str(), 0755);
    writeFile(path("digits/123"), "1");
    const auto digits = FolderNamesSnapshot::read({path("digits/123")});
    writeFile(path("digits/Later"), "l");
    EXPECT_TRUE(digits.exists(path("digits/Later")));
}

} // namespace
} // namespace veltrip
