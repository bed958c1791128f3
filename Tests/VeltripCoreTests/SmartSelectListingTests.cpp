/*
 * Checks how folder contents and file facts are read from a real file system. Each test builds its
 * own files, folders and links under the fixture's folder, then compares what SmartSelectListing
 * reports. One test covers the listing and its order; the other covers size, date, kind and tags,
 * with and without the tag store.
 */
#include "VeltripCore/SmartSelect/SmartSelectListing.h"

#include "TempHome.h"
#include "UserAttributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using Paths = std::vector<std::string>;

class SmartSelectListingTest : public testing::TempHome {
protected:
    // ASSERT_EQ returns from the function it stands in, which must be void. A failure here leaves
    // the helper, not the test that called it.
    void makeFolder(const std::string& relative) { ASSERT_EQ(::mkdir(path(relative).c_str(), 0755), 0); }
    // Sets access and modification time alike, with zero nanoseconds so that the date equals a
    // whole second. AT_SYMLINK_NOFOLLOW makes it act on a link itself, not on its target.
    void setTime(const std::string& relative, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    TagStore tags_;
};

TEST_F(SmartSelectListingTest, ListsDirectChildrenHiddenOnesIncludedInFinderOrder) {
    makeFolder("f");
    writeFile(path("f/file10"), "");
    writeFile(path("f/file2"), "");
    writeFile(path("f/.DS_Store"), "");
    writeFile(path("f/Beta"), "");
    makeFolder("f/alpha");
    writeFile(path("f/alpha/inner"), "not listed");
    // Letter case is ignored, so alpha comes before Beta, and digits compare as numbers, so file2
    // comes before file10. The file inside alpha is left out.
    EXPECT_EQ(
        SmartSelectListing::immediateChildren(path("f")),
        (Paths{path("f/.DS_Store"), path("f/alpha"), path("f/Beta"), path("f/file2"), path("f/file10")}));
    // A missing folder and a plain file both give an empty list.
    EXPECT_TRUE(SmartSelectListing::immediateChildren(path("nothing")).empty());
    EXPECT_TRUE(SmartSelectListing::immediateChildren(path("f/Beta")).empty());
}

TEST_F(SmartSelectListingTest, FactsOfFilesFoldersLinksAndMissingItems) {
    // Tags depend on user attributes, so the test stops here with the reason if they can't be
    // used.
    auto problem = testing::userAttributeProblem(root());
    ASSERT_TRUE(problem.empty()) << problem;
    writeFile(path("doc.txt"), "12345");
    // The time is set after writing, because writing the contents would change it again.
    setTime("doc.txt", 1'700'000'000);
    ASSERT_EQ(tags_.write(path("doc.txt"), {"Work", "Blue"}), std::nullopt);
    makeFolder("dir");
    setTime("dir", 1'600'000'000);
    ASSERT_EQ(::symlink(path("dir").c_str(), path("dirlink").c_str()), 0);
    ASSERT_EQ(::symlink(path("nowhere").c_str(), path("dangling").c_str()), 0);

    // The size is the five bytes of "12345". The tags were written as Work, Blue and are expected
    // as Blue, Work, so the order of writing doesn't count.
    const auto doc = SmartSelectListing::source(path("doc.txt"), tags_);
    EXPECT_EQ(doc, SmartSelect::Source(path("doc.txt"), true, false, 5, Date::fromUnix(1'700'000'000),
                                       {"Blue", "Work"}));

    // The slash added here is gone from the reported path.
    const auto dir = SmartSelectListing::source(path("dir") + "/", tags_);
    EXPECT_EQ(dir.path, path("dir"));
    EXPECT_TRUE(dir.exists);
    EXPECT_TRUE(dir.isDirectory);
    EXPECT_EQ(dir.byteSize, std::nullopt);
    EXPECT_EQ(dir.modifiedAt, Date::fromUnix(1'600'000'000));

    // A link is a folder when it leads to one, so it has no size either.
    const auto dirLink = SmartSelectListing::source(path("dirlink"), tags_);
    EXPECT_TRUE(dirLink.exists);
    EXPECT_TRUE(dirLink.isDirectory);
    EXPECT_EQ(dirLink.byteSize, std::nullopt);

    // A link that leads nowhere does not exist, though the link itself has a size and a date.
    const auto dangling = SmartSelectListing::source(path("dangling"), tags_);
    EXPECT_FALSE(dangling.exists);
    // A symbolic link's own size is the length of the target path it stores.
    EXPECT_EQ(dangling.byteSize, static_cast<std::int64_t>(path("nowhere").size()));

    EXPECT_EQ(SmartSelectListing::source(path("gone"), tags_),
              SmartSelect::Source(path("gone"), false, false, std::nullopt, std::nullopt, {}));

    // Without the tags, every other fact is the same.
    for (const char* name : {"doc.txt", "dir/", "dirlink", "dangling", "gone"}) {
        // Clearing the tags lets one comparison cover all the remaining fields.
        auto tagged = SmartSelectListing::source(path(name), tags_);
        tagged.tagNames.clear();
        EXPECT_EQ(SmartSelectListing::facts(path(name)), tagged) << name;
    }
}

} // namespace
} // namespace veltrip
