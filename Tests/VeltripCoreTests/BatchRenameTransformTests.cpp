/*
 * Checks how batch renaming works out a new name, how a transform is stored as JSON and read back,
 * and how the values of an editing form become a transform and are filled in from one. The larger
 * tests are tables: a row pairs an input with its expected result, and the loop below prints
 * something from the row on failure, so a new case usually needs just a new row. everyCase() feeds
 * both the JSON round trip and the form test, so a transform added there is exercised by both. The
 * tests share no changing state and can run in any order.
 */
#include "VeltripCore/Rename/BatchRename.h"
#include "VeltripCore/Rename/BatchRenameFields.h"

#include <gtest/gtest.h>

#include <limits>

namespace veltrip {
namespace {

using BatchRename::ExtensionCase;
using BatchRename::Source;
using BatchRename::Transform;

// The third argument is what sets a file apart from a folder. A date token can be passed for
// files, while folder() leaves it out.
Source file(const std::string& path, std::optional<std::string> dateToken = std::nullopt) {
    return Source(path, true, false, std::move(dateToken));
}
Source folder(const std::string& path) {
    return Source(path, true, true, std::nullopt);
}

// Upper limit used to drive the running number and the padding to their extremes, and to show that
// the JSON keeps all 19 digits of it.
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();

// The expected names fix where a name is split: at its last dot, unless that dot comes first or
// last. So "archive.tar.gz" with the suffix "-old" becomes "archive.tar-old.gz", while ".profile"
// and "notes." count as all stem and get the suffix at the very end. Folders are split the same
// way, except that changing the extension's case leaves a folder's name alone.
TEST(BatchRenameTransform, NewNames) {
    struct Case {
        const char* what;
        Source source;
        // Zero-based position in the batch, added to the transform's start. Index 2 with start 1
        // gives the number 3, which at padding 2 is written "03".
        std::int64_t index;
        // The transform decides how much of the name is touched. FindReplace works across the dot
        // ("a.b.c" becomes "a_b_c"), and Numbering puts its number before the whole name.
        // CustomName and NumberingReplace swap the stem and keep the extension, and
        // CleanupWhitespace changes the stem alone, so "a  b.t x" keeps the blank in its
        // extension.
        Transform transform;
        std::string expected;
    };
    // Number rows worth tracing: start -5 at index 0 would be -5 but is written as 0, hence "000".
    // Start int64Max - 1 at index 5 stops at int64Max instead of wrapping round, and the smallest
    // start at index -5 also ends as "000". Padding is a minimum width, so 12345 at width 2 stays
    // whole, and it is capped at 32 digits: 7 with a huge padding gives 31 zeros and the 7. Text
    // matching treats both spellings of an accented letter as equal, yet a plain "e" does not
    // match inside "e" plus a combining accent.
    const Case cases[] = {
        // The current name.
        {"root", folder("/"), 0, Transform::PrefixSuffix{"x", ""}, "x/"},
        {"trailing slashes", folder("/a/b//"), 0, Transform::PrefixSuffix{"", "-1"}, "b-1"},
        // customName
        {"custom name", file("/p/IMG_0042.JPG"), 2, Transform::CustomName{"Trip", " ", 1, 2}, "Trip 03.JPG"},
        {"blank base", file("/p/a.jpg"), 0, Transform::CustomName{"   ", "-", 1, 2}, "01.jpg"},
        {"base trimmed, separator not", file("/p/a.jpg"), 0, Transform::CustomName{"  Trip ", " - ", 7, 3},
         "Trip - 007.jpg"},
        {"custom name without extension", folder("/p/Folder"), 1, Transform::CustomName{"F", "_", 1, 0},
         "F_2"},
        // numbering
        {"negative start", file("/p/photo.jpg"), 0, Transform::Numbering{-5, 3, " - "}, "000 - photo.jpg"},
        {"width 0", file("/p/photo.jpg"), 9, Transform::Numbering{1, 0, " "}, "10 photo.jpg"},
        {"width 1", file("/p/photo.jpg"), 1, Transform::Numbering{1, 1, " "}, "2 photo.jpg"},
        {"width 4", file("/p/photo.jpg"), 0, Transform::Numbering{1, 4, "_"}, "0001_photo.jpg"},
        {"longer than the width", file("/p/x"), 0, Transform::Numbering{12345, 2, ""}, "12345x"},
        {"numbering keeps the whole name", file("/p/a.tar.gz"), 0, Transform::Numbering{1, 3, " - "},
         "001 - a.tar.gz"},
        // The running number saturates and the padding is capped.
        {"saturating number", file("/p/x.txt"), 5, Transform::NumberingReplace{int64Max - 1, 0},
         std::to_string(int64Max) + ".txt"},
        {"negative overflow", file("/p/x.txt"), -5,
         Transform::NumberingReplace{std::numeric_limits<std::int64_t>::min(), 3}, "000.txt"},
        {"padding capped", file("/p/x"), 0, Transform::Numbering{7, int64Max, ""},
         std::string(31, '0') + "7x"},
        // numberingReplace
        {"number replaces stem", file("/p/report.jpg"), 0, Transform::NumberingReplace{1, 2}, "01.jpg"},
        {"number replaces folder stem", folder("/p/Photos.2024"), 2, Transform::NumberingReplace{1, 0},
         "3.2024"},
        // findReplace
        {"find everywhere", file("/p/Banana.TXT"), 0, Transform::FindReplace{"a", "b"}, "Bbnbnb.TXT"},
        {"find is case-sensitive", file("/p/Banana.TXT"), 0, Transform::FindReplace{"t", "x"}, "Banana.TXT"},
        {"find the dot", file("/p/a.b.c"), 0, Transform::FindReplace{".", "_"}, "a_b_c"},
        {"empty find", file("/p/a.txt"), 0, Transform::FindReplace{"", "x"}, "a.txt"},
        {"non-overlapping", file("/p/aaa"), 0, Transform::FindReplace{"aa", "b"}, "ba"},
        {"canonically equivalent", file("/p/cafe\u0301.txt"), 0, Transform::FindReplace{"caf\u00e9", "tea"},
         "tea.txt"},
        {"whole characters only", file("/p/cafe\u0301"), 0, Transform::FindReplace{"e", "x"}, "cafe\u0301"},
        {"screenshot cleanup", file("/p/Screenshot 2024-01-02.png"), 0,
         Transform::FindReplace{"Screenshot ", ""}, "2024-01-02.png"},
        // prefixSuffix
        {"suffix before the extension", file("/p/archive.tar.gz"), 0, Transform::PrefixSuffix{"", "-old"},
         "archive.tar-old.gz"},
        {"dot file has no extension", file("/p/.profile"), 0, Transform::PrefixSuffix{"", "-x"},
         ".profile-x"},
        {"trailing dot has no extension", file("/p/notes."), 0, Transform::PrefixSuffix{"<", ">"},
         "<notes.>"},
        {"folders split too", folder("/p/Photos.2024"), 0, Transform::PrefixSuffix{"", "-old"},
         "Photos-old.2024"},
        {"untrimmed texts", file("/p/a.txt"), 0, Transform::PrefixSuffix{" ", " "}, " a .txt"},
        // extensionCase
        {"folder keeps its name", folder("/p/Photos.lib"), 0,
         Transform::ExtensionCaseChange{ExtensionCase::upper}, "Photos.lib"},
        {"upper extension", file("/p/a.Jpg"), 0, Transform::ExtensionCaseChange{ExtensionCase::upper},
         "a.JPG"},
        {"lower extension", file("/p/A.JPG"), 0, Transform::ExtensionCaseChange{ExtensionCase::lower},
         "A.jpg"},
        {"no extension", file("/p/README"), 0, Transform::ExtensionCaseChange{ExtensionCase::upper},
         "README"},
        {"full case mapping", file("/p/x.stra\u00dfe"), 0,
         Transform::ExtensionCaseChange{ExtensionCase::upper}, "x.STRASSE"},
        // dateToken
        {"date token", file("/p/IMG_0042.JPG", "2024-03-15"), 0, Transform::DateToken{" "},
         "2024-03-15 IMG_0042.JPG"},
        {"no date token", file("/p/IMG.JPG"), 0, Transform::DateToken{" "}, "IMG.JPG"},
        {"empty date token", file("/p/IMG.JPG", ""), 0, Transform::DateToken{" "}, "IMG.JPG"},
        // cleanupWhitespace
        {"runs collapse", file("/p/  My   Trip .jpg"), 0, Transform::CleanupWhitespace{}, "My Trip.jpg"},
        {"tabs and no-break spaces", file("/p/a\t\u00a0b\nc.txt"), 0, Transform::CleanupWhitespace{},
         "a b c.txt"},
        {"stem only blanks", file("/p/   .txt"), 0, Transform::CleanupWhitespace{}, ".txt"},
        {"extension not cleaned", file("/p/a  b.t x"), 0, Transform::CleanupWhitespace{}, "a b.t x"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists all failing rows by their
    // label.
    for (const auto& c : cases)
        EXPECT_EQ(BatchRename::transformedName(c.source, c.index, c.transform), c.expected) << c.what;
}

// Trailing slashes go when the source is built, so later steps can take the last component as the
// name. The root is the exception: "//" keeps one slash, because an empty path would no longer
// mean the root.
TEST(BatchRenameTransform, SourceStripsTrailingSlashes) {
    EXPECT_EQ(folder("/a/b//").path, "/a/b");
    EXPECT_EQ(folder("//").path, "/");
}

// One transform of every case, with texts that need escaping.
std::vector<std::pair<Transform, std::string>> everyCase() {
    // The stored texts are compared character by character, so the order of members within an
    // object matters here: start, padding, separator for numbering. Quotes are escaped but the
    // slash in "b/c" is not. A case without values is still written as an object, as in
    // "upper":{}.
    return {
        {Transform::CustomName{"Trip", " ", 1, 2},
         R"({"customName":{"base":"Trip","separator":" ","start":1,"padding":2}})"},
        {Transform::FindReplace{"Screenshot ", ""},
         R"({"findReplace":{"find":"Screenshot ","replacement":""}})"},
        {Transform::PrefixSuffix{"\"a\"", "b/c"}, R"({"prefixSuffix":{"prefix":"\"a\"","suffix":"b/c"}})"},
        {Transform::Numbering{-3, 4, " - "}, R"({"numbering":{"start":-3,"padding":4,"separator":" - "}})"},
        {Transform::NumberingReplace{int64Max, 0},
         R"({"numberingReplace":{"start":9223372036854775807,"padding":0}})"},
        {Transform::ExtensionCaseChange{ExtensionCase::upper}, R"({"extensionCase":{"_0":{"upper":{}}}})"},
        {Transform::ExtensionCaseChange{ExtensionCase::lower}, R"({"extensionCase":{"_0":{"lower":{}}}})"},
        {Transform::DateToken{"_"}, R"({"dateToken":{"separator":"_"}})"},
        {Transform::CleanupWhitespace{}, R"({"cleanupWhitespace":{}})"},
    };
}

TEST(BatchRenameTransform, JsonFormOfEveryCase) {
    for (const auto& [transform, stored] : everyCase()) {
        // Pins the written form, so that transforms already stored in this form stay readable
        // after a change to the writer.
        EXPECT_EQ(BatchRename::toJSON(transform).dump(), stored);
        const auto reading = BatchRename::readTransform(stored);
        // Must be fatal, since the next check dereferences the value.
        ASSERT_TRUE(reading.transform.has_value()) << stored << ": " << reading.error;
        EXPECT_EQ(*reading.transform, transform) << stored;
        // Reads back what the writer really produced, which still tests the round trip if its text
        // has drifted from the stored one.
        EXPECT_EQ(BatchRename::readTransform(BatchRename::toJSON(transform).dump()).transform, transform);
    }
}

TEST(BatchRenameTransform, ReadingIgnoresOtherMembersAndAcceptsAnyEmptyObject) {
    // Unknown members are passed over at the top level and inside a case, and members may come in
    // any order. A number written 2.0 counts as the integer 2, whereas 1.5 is refused in
    // ReadingFailures.
    const std::pair<const char*, Transform> cases[] = {
        {R"({"cleanupWhitespace":{"future":1}})", Transform::CleanupWhitespace{}},
        {R"({"extensionCase":{"_0":{"upper":{"x":true}},"_1":0}})",
         Transform::ExtensionCaseChange{ExtensionCase::upper}},
        {R"({"version":2,"dateToken":{"separator":"-","extra":"y"}})", Transform::DateToken{"-"}},
        {R"({"numbering":{"separator":"","padding":2.0,"start":1}})", Transform::Numbering{1, 2, ""}},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(BatchRename::readTransform(stored).transform, expected) << stored;
}

TEST(BatchRenameTransform, ReadingFailures) {
    // Only known case names are counted. {"unknown":{}} therefore has none and fails like {},
    // while "version" next to "dateToken" still leaves exactly one.
    const std::string wrongCount = "Invalid number of keys found, expected one.";
    struct Case {
        const char* stored;
        std::string error; // empty: any error
    };
    // The rows without a fixed message cover wrong types and missing members. Nothing is converted
    // or filled in: "1" and true are not numbers, null is not a text, a missing separator gets no
    // default, and a case without values still needs an object, not [] or true.
    const Case cases[] = {
        {R"({"findReplace":{"find":"a","replacement":"b"},"prefixSuffix":{"prefix":"","suffix":""}})",
         wrongCount},
        {R"({})", wrongCount},
        {R"({"unknown":{}})", wrongCount},
        {R"({"extensionCase":{"_0":{}}})", wrongCount},
        {R"({"extensionCase":{"_0":{"upper":{},"lower":{}}}})", wrongCount},
        {R"({"extensionCase":{"_0":{"upper":1}}})", ""},
        {R"({"extensionCase":{"upper":{}}})", ""},
        {R"({"numbering":{"start":1,"padding":2}})", ""},
        {R"({"numbering":{"start":"1","padding":2,"separator":""}})", ""},
        {R"({"numbering":{"start":1.5,"padding":2,"separator":""}})", ""},
        {R"({"numberingReplace":{"start":1,"padding":true}})", ""},
        {R"({"findReplace":{"find":null,"replacement":""}})", ""},
        {R"({"cleanupWhitespace":[]})", ""},
        {R"({"cleanupWhitespace":true})", ""},
        {R"(["cleanupWhitespace"])", ""},
        {"not json", ""},
    };
    for (const auto& c : cases) {
        const auto reading = BatchRename::readTransform(c.stored);
        EXPECT_FALSE(reading.transform.has_value()) << c.stored;
        // A failed reading must carry some message even where its wording is left open.
        EXPECT_FALSE(reading.error.empty()) << c.stored;
        if (!c.error.empty()) {
            EXPECT_EQ(reading.error, c.error) << c.stored;
        }
    }
}

TEST(BatchRenameFields, TransformOfEachKind) {
    // The values are all different, so a transform that picks up the wrong field, say suffix for
    // prefix, fails its comparison.
    BatchRename::Fields fields{BatchRename::Fields::Kind::name,
                               "Base",
                               "find",
                               "repl",
                               "pre",
                               "suf",
                               5,
                               3,
                               " - ",
                               false,
                               ExtensionCase::upper,
                               "_"};
    using Kind = BatchRename::Fields::Kind;
    // name and numbering share the start, padding and separator fields; the other kinds draw on
    // fields of their own.
    const std::pair<Kind, Transform> cases[] = {
        {Kind::name, Transform::CustomName{"Base", " - ", 5, 3}},
        {Kind::findReplace, Transform::FindReplace{"find", "repl"}},
        {Kind::prefixSuffix, Transform::PrefixSuffix{"pre", "suf"}},
        {Kind::numbering, Transform::Numbering{5, 3, " - "}},
        {Kind::extensionCase, Transform::ExtensionCaseChange{ExtensionCase::upper}},
        {Kind::dateToken, Transform::DateToken{"_"}},
        {Kind::cleanupWhitespace, Transform::CleanupWhitespace{}},
    };
    for (const auto& [kind, expected] : cases) {
        fields.kind = kind;
        EXPECT_EQ(fields.transform(), expected) << static_cast<int>(kind);
    }
    // One kind covers two transforms: the flag turns Numbering into NumberingReplace, which has no
    // separator, so " - " is left out of the result.
    fields.kind = Kind::numbering;
    fields.numberReplacesName = true;
    EXPECT_EQ(fields.transform(), Transform(Transform::NumberingReplace{5, 3}));
}

TEST(BatchRenameFields, ApplyingATransformShowsItAndKeepsTheRest) {
    // const, because applying() returns a changed copy. Each check below can thus start from the
    // same form.
    const BatchRename::Fields form{BatchRename::Fields::Kind::prefixSuffix,
                                   "n",
                                   "f",
                                   "r",
                                   "p",
                                   "s",
                                   1,
                                   2,
                                   " - ",
                                   false,
                                   ExtensionCase::lower,
                                   "."};
    for (const auto& [transform, stored] : everyCase())
        EXPECT_EQ(form.applying(transform).transform(), transform) << stored;

    // The kind, the flag, the start and the padding come from the transform. The separator and
    // prefix are not part of it and must keep what the user had typed.
    const auto numbered = form.applying(Transform::NumberingReplace{9, 4});
    EXPECT_EQ(numbered.kind, BatchRename::Fields::Kind::numbering);
    EXPECT_TRUE(numbered.numberReplacesName);
    EXPECT_EQ(numbered.separator, " - ");
    EXPECT_EQ(numbered.numberStart, 9);
    EXPECT_EQ(numbered.prefix, "p");

    // CleanupWhitespace carries no values, so just the kind changes and the flag survives from the
    // numbered form. Applying plain Numbering does clear it, or the form would give back a
    // NumberingReplace.
    const auto cleaned = numbered.applying(Transform::CleanupWhitespace{});
    EXPECT_EQ(cleaned.kind, BatchRename::Fields::Kind::cleanupWhitespace);
    EXPECT_TRUE(cleaned.numberReplacesName);
    EXPECT_FALSE(numbered.applying(Transform::Numbering{1, 1, "x"}).numberReplacesName);
}

// The raw values 0 to 6 are fixed numbers, each mapping to the kind with that value. Reordering
// the kinds would still pass here but would change what a saved number means.
TEST(BatchRenameFields, KindsFromRawValues) {
    for (std::int64_t raw = 0; raw <= 6; ++raw)
        EXPECT_EQ(static_cast<std::int64_t>(*BatchRename::Fields::kindFromRawValue(raw)), raw);
    EXPECT_FALSE(BatchRename::Fields::kindFromRawValue(-1).has_value());
    EXPECT_FALSE(BatchRename::Fields::kindFromRawValue(7).has_value());
}

} // namespace
} // namespace veltrip
