/*
 * Checks how loose files are sorted into category folders, first one file at a time through
 * category, then as a whole through plan. A plan groups the paths by category, leaves out what has
 * no category, and counts both groups. The sources are built in memory with made-up paths under
 * /d. The last test covers the folder names, which must read back as the categories they came
 * from.
 */
#include "VeltripCore/Tidy/TidySort.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using namespace TidySort;
using SmartSelect::Source;
using Paths = std::vector<std::string>;

// Stands for an ordinary file that exists and is not a folder. Tests that need a folder or a
// missing item build the Source themselves, with the two flags set otherwise.
Source file(const std::string& name) {
    return Source("/d/" + name, true, false, 1, Date{1}, {});
}

TEST(TidySort, CategoryByLastExtensionAndScreenshotNames) {
    struct Case {
        std::string name;
        std::optional<Category> expected;
    };
    // A screenshot needs both a name that starts the right way, in either case, and an image
    // extension: "Screenshot notes.pdf" is a document and "My screenshot.png" a plain image. Only
    // the last extension counts, so "archive.tar.gz" is judged by gz. A leading dot rules a file
    // out even when its extension is known.
    const std::vector<Case> cases = {
        {"Screenshot 2024-05-01 at 10.00.00.png", Category::screenshots},
        {"Screen Shot 2019-01-01.png", Category::screenshots},
        {"screenshot.JPG", Category::screenshots},
        {"Screenshot notes.pdf", Category::documents},
        {"My screenshot.png", Category::images},
        {"IMG_1.JPG", Category::images},
        {"Song.MP3", Category::audio},
        {"archive.tar.gz", Category::archives},
        {"clip.webm", Category::video},
        {"main.cpp", Category::code},
        {"README", Category::other},
        {"notes.", Category::other},
        {"data.unknown", Category::other},
        {".DS_Store", std::nullopt},
        {".hidden.png", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(category(file(c.name)), c.expected) << c.name;
    // No category differs from Category::other: a folder or a missing item is left where it is,
    // while a file of unknown kind goes to Other.
    EXPECT_EQ(category(Source("/d/Photos", true, true, std::nullopt, std::nullopt, {})), std::nullopt);
    EXPECT_EQ(category(Source("/d/gone.png", false, false, std::nullopt, std::nullopt, {})), std::nullopt);
}

TEST(TidySort, PlanBucketsInCategoryOrderWithFinderOrderInside) {
    const std::vector<Source> sources = {
        file("file10.txt"),
        file("README"),
        file("Screenshot 1.png"),
        file("file2.txt"),
        file(".DS_Store"),
        Source("/d/sub", true, true, std::nullopt, std::nullopt, {}),
        Source("/d/gone.zip", false, false, std::nullopt, std::nullopt, {}),
        file("b.png"),
        file("A.png"),
    };
    const Plan made = plan(sources);
    // An assertion rather than an expectation, because the lines below index the buckets and must
    // not run past the end.
    ASSERT_EQ(made.buckets.size(), 4u);
    EXPECT_EQ(made.buckets[0], Bucket(Category::screenshots, {"/d/Screenshot 1.png"}));
    EXPECT_EQ(made.buckets[1], Bucket(Category::images, {"/d/A.png", "/d/b.png"}));
    EXPECT_EQ(made.buckets[2], Bucket(Category::documents, {"/d/file2.txt", "/d/file10.txt"}));
    EXPECT_EQ(made.buckets[3].folderName, "Other");
    EXPECT_EQ(made.buckets[3].paths, Paths{"/d/README"});
    // The buckets hold 1 + 2 + 2 + 1 paths. The hidden file, the folder and the missing archive
    // make up the other three of the nine sources.
    EXPECT_EQ(made.movableCount, 6u);
    EXPECT_EQ(made.skippedCount, 3u);
    EXPECT_FALSE(made.isEmpty());
}

TEST(TidySort, OnlyImagesGiveOneBucketAndNothingLooseGivesAnEmptyPlan) {
    const Plan images = plan({file("a.png"), file("b.heic"), file("c.JPEG")});
    ASSERT_EQ(images.buckets.size(), 1u);
    EXPECT_EQ(images.buckets[0].folderName, "Images");
    EXPECT_EQ(images.movableCount, 3u);
    EXPECT_EQ(images.skippedCount, 0u);

    const Plan empty = plan({file(".hidden"), Source("/d/sub", true, true, std::nullopt, std::nullopt, {})});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.movableCount, 0u);
    EXPECT_EQ(empty.skippedCount, 2u);
    EXPECT_TRUE(plan({}).isEmpty());
}

TEST(TidySort, CategoriesReadBackFromTheirFolderNamesOnly) {
    for (const auto c : allCategories)
        EXPECT_EQ(fromString<Category>(folderName(c)), c);
    // Matching is exact, so the lower-case form of "Images" is refused.
    EXPECT_EQ(fromString<Category>("images"), std::nullopt);
    EXPECT_EQ(fromString<Category>(""), std::nullopt);
}

} // namespace
} // namespace veltrip
