/*
 * Checks how Smart Select decides which items meet a set of criteria. The helpers build sources in
 * memory, so no file system is involved. plan turns the sources and the criteria into rows with a
 * state each, and matchedPaths picks out the paths that matched, which is what most tables here
 * compare. A pattern that fails to compile, or takes too long, affects the whole plan and not just
 * one row.
 */
#include "VeltripCore/SmartSelect/SmartSelect.h"
#include "VeltripCore/SmartSelect/SmartSelectScope.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using namespace SmartSelect;
using Paths = std::vector<std::string>;

// The defaults stand for an ordinary existing file, so a test spells out only the values it is
// about.
Source file(const std::string& path, std::optional<std::int64_t> size = 10,
            std::optional<Date> modified = Date{100}, std::vector<std::string> tags = {}) {
    return Source(path, true, false, size, modified, std::move(tags));
}

// A folder has a date but no byte size, and the size tests rely on that.
Source folder(const std::string& path) {
    return Source(path, true, true, std::nullopt, Date{100}, {});
}

Source missing(const std::string& path) {
    return Source(path, false, false, std::nullopt, std::nullopt, {});
}

// Runs the whole plan and keeps the matched paths in the order of the sources.
Paths matched(const std::vector<Source>& sources, const Criteria& criteria) {
    return plan(sources, criteria).matchedPaths();
}

TEST(SmartSelect, NameExtensionAndPatternTestTheNameOnly) {
    // The parent folders Photos and Red are there on purpose: text found in them must not make an
    // item match.
    const std::vector<Source> sources = {
        file("/Photos/IMG_0001.jpg"), file("/Photos/img.png"),    file("/Photos/a.img"),
        file("/Photos/photo.jpg"),    file("/Photos/PHOTO.JPEG"), file("/x/archive.tar.gz"),
        file("/x/.profile"),          file("/x/Café.txt"),        folder("/x/Photos.app"),
        file("/Red/notes"),
    };
    struct Case {
        std::string label;
        Criteria criteria;
        Paths expected;
    };
    // The ".JPG" text is trimmed, loses its dot and ignores case, but "jpg" still does not match
    // PHOTO.JPEG. "^img" leaves out a.img, since the name starts with a. " photo" finds nothing
    // because its blank is kept and no name contains one. Designated initialisers must follow the
    // order in which Criteria declares its members.
    const std::vector<Case> cases = {
        {"pattern ^img, letter case ignored",
         {.regexPattern = "^img"},
         {"/Photos/IMG_0001.jpg", "/Photos/img.png"}},
        {"pattern anywhere",
         {.regexPattern = "\\.(jpe?g)$"},
         {"/Photos/IMG_0001.jpg", "/Photos/photo.jpg", "/Photos/PHOTO.JPEG"}},
        {".JPG with blanks", {.extensionText = " .JPG "}, {"/Photos/IMG_0001.jpg", "/Photos/photo.jpg"}},
        {"jpg", {.extensionText = "jpg"}, {"/Photos/IMG_0001.jpg", "/Photos/photo.jpg"}},
        {"only the last extension counts", {.extensionText = "tar.gz"}, {}},
        {"gz", {.extensionText = "gz"}, {"/x/archive.tar.gz"}},
        {"a hidden name has no extension", {.extensionText = "profile"}, {}},
        {"folders have extensions too", {.extensionText = "app"}, {"/x/Photos.app"}},
        {"cafe matches Café", {.nameContains = "cafe"}, {"/x/Café.txt"}},
        {"CAFÉ matches Café", {.nameContains = "CAFÉ"}, {"/x/Café.txt"}},
        {"the parent's name does not count", {.nameContains = "red"}, {}},
        {"the name text is not trimmed", {.nameContains = " photo"}, {}},
        {"files only", {.extensionText = "app", .kind = KindFilter::files}, {}},
        {"folders only", {.kind = KindFilter::folders}, {"/x/Photos.app"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matched(sources, c.criteria), c.expected) << c.label;
}

TEST(SmartSelect, DatesAndSizesIncludeTheirBoundsAndNeedBothValues) {
    // The values lie one below, on and one above the limit of 100, so a strict comparison would
    // lose "/a/exact". The folder helper also uses the date 100, so the folder passes both date
    // tests.
    const std::vector<Source> sources = {
        file("/a/early", 99, Date{99}),
        file("/a/exact", 100, Date{100}),
        file("/a/late", 101, Date{101}),
        file("/a/unknown", std::nullopt, std::nullopt),
        folder("/a/folder"),
    };
    struct Case {
        std::string label;
        Criteria criteria;
        Paths expected;
    };
    // A date or size field chosen without a value matches nothing; it is not treated as unset. An
    // item whose own date or size is unknown fails too, which is why the folder passes no size
    // test, however large the limit.
    const std::vector<Case> cases = {
        {"after",
         {.dateField = DateField::modifiedAfter, .dateValue = Date{100}},
         {"/a/exact", "/a/late", "/a/folder"}},
        {"before",
         {.dateField = DateField::modifiedBefore, .dateValue = Date{100}},
         {"/a/early", "/a/exact", "/a/folder"}},
        {"after without a date", {.dateField = DateField::modifiedAfter}, {}},
        {"at least", {.sizeField = SizeField::atLeast, .sizeBytes = 100}, {"/a/exact", "/a/late"}},
        {"at most", {.sizeField = SizeField::atMost, .sizeBytes = 100}, {"/a/early", "/a/exact"}},
        {"at least without a size", {.sizeField = SizeField::atLeast}, {}},
        {"folders never pass a size",
         {.sizeField = SizeField::atMost, .sizeBytes = 1'000'000, .kind = KindFilter::folders},
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matched(sources, c.criteria), c.expected) << c.label;
}

TEST(SmartSelect, TagsMatchPartOfAnyNameIgnoringCaseAndAccents) {
    const std::vector<Source> sources = {
        file("/t/red", 1, Date{1}, {"Red"}),
        file("/t/both", 1, Date{1}, {"Blue", "Rosé wine"}),
        file("/t/none"),
    };
    // One matching tag is enough. "ROSE" is found within "Rosé wine", and "e" is found in Red and
    // in Blue, while the file without tags never matches.
    EXPECT_EQ(matched(sources, {.tagContains = "red"}), Paths{"/t/red"});
    EXPECT_EQ(matched(sources, {.tagContains = "ROSE"}), Paths{"/t/both"});
    EXPECT_EQ(matched(sources, {.tagContains = "e"}), (Paths{"/t/red", "/t/both"}));
}

TEST(SmartSelect, MissingItemsAndTheMissingOnlySwitch) {
    const std::vector<Source> sources = {file("/m/here.txt"), missing("/m/gone.txt/"), folder("/m/dir")};
    // Empty criteria match whatever exists. The plan still has a row for the missing item, at the
    // same index as its source, but does not count it.
    const Plan plain = plan(sources, {});
    ASSERT_EQ(plain.rows.size(), 3u);
    EXPECT_EQ(plain.rows[0].state, RowState::matched);
    EXPECT_EQ(plain.rows[1].state, RowState::missing);
    EXPECT_EQ(plain.rows[1].source.path, "/m/gone.txt");
    EXPECT_EQ(displayText(plain.rows[1].state), "Missing");
    EXPECT_EQ(plain.matchedCount(), 2u);

    // Every other condition is ignored: the name below matches nothing that exists.
    const Plan onlyMissing =
        plan(sources, {.nameContains = "zzz", .kind = KindFilter::folders, .includeMissingOnly = true});
    // With the switch on, the missing item becomes the match and the existing ones are filtered
    // out.
    EXPECT_EQ(onlyMissing.matchedPaths(), Paths{"/m/gone.txt"});
    EXPECT_EQ(onlyMissing.rows[0].state, RowState::filtered);
    EXPECT_EQ(onlyMissing.rows[2].state, RowState::filtered);
}

TEST(SmartSelect, APatternThatDoesNotCompileMakesEveryRowInvalid) {
    const std::vector<Source> sources = {file("/p/a"), missing("/p/b")};
    // An open bracket, an open group, and a repeat whose minimum of 2 exceeds its maximum of 1.
    // The missing-only switch is on as well, which shows that the pattern is checked even when the
    // other conditions are ignored.
    for (const std::string pattern : {"[", "(unclosed", "a{2,1}"}) {
        const Plan invalid = plan(sources, {.regexPattern = pattern, .includeMissingOnly = true});
        ASSERT_EQ(invalid.rows.size(), 2u);
        EXPECT_EQ(invalid.rows[0].state, RowState::invalidRegex) << pattern;
        EXPECT_EQ(invalid.rows[1].state, RowState::invalidRegex) << pattern;
        EXPECT_TRUE(invalid.invalidRegex());
        EXPECT_TRUE(invalid.matchedPaths().empty());
        EXPECT_EQ(displayText(RowState::invalidRegex), "Invalid regex");
    }
    // A blank pattern is no pattern.
    EXPECT_EQ(plan(sources, {.regexPattern = " \n"}).matchedPaths(), Paths{"/p/a"});
    EXPECT_FALSE(plan(sources, {}).invalidRegex());
}

TEST(SmartSelect, APatternThatBacktracksWithoutEndGivesUpInsteadOfHanging) {
    // The nested plus can split 60 letters into groups in 2^59 ways, and the "!" at the end makes
    // each of them fail. Trying them all would never finish in practice, so matching has to stop
    // at some limit, and giving up is reported like an invalid pattern.
    const std::vector<Source> sources = {file("/p/" + std::string(60, 'a') + "!"), file("/p/b")};
    const Plan slow = plan(sources, {.regexPattern = "^(a+)+$"});
    EXPECT_TRUE(slow.invalidRegex());
    EXPECT_TRUE(slow.matchedPaths().empty());
}

TEST(SmartSelect, EnumerationsReadTheirTexts) {
    // The texts are read exactly as written: "AtLeast" with a capital A and the empty string both
    // give nullopt, not a default.
    EXPECT_EQ(toString(Scope::folder), "folder");
    EXPECT_EQ(fromString<Scope>("selection"), Scope::selection);
    EXPECT_EQ(fromString<KindFilter>("folders"), KindFilter::folders);
    EXPECT_EQ(fromString<DateField>("modifiedBefore"), DateField::modifiedBefore);
    EXPECT_EQ(fromString<SizeField>("atLeast"), SizeField::atLeast);
    EXPECT_EQ(fromString<SizeField>("AtLeast"), std::nullopt);
    EXPECT_EQ(fromString<KindFilter>(""), std::nullopt);
}

} // namespace
} // namespace veltrip
