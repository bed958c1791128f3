/*
 * Checks the path and name logic that decides where files land: splitting and numbering names,
 * spotting clashes and pointless moves, planning a batch, and cleaning typed folder names. The
 * disk is replaced by a predicate over a set of taken strings, and the user's answer to a clash by
 * a callback, so nothing is read or written. Planning combines the two: a destination found taken
 * leads to a question, and the answer decides between numbering, replacing and skipping. Several
 * tests also record the callback's calls, because when it is asked matters as much as the result.
 */
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/FileOps/NewFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

using Action = FileOp::PlannedOp::Action;

// The set is moved into the returned lambda, which therefore stays valid after the argument is
// gone. Matching is by exact string, so the set must hold full paths for plan and conflicts but
// bare names for uniqueName and uniqueFolderName.
auto existsIn(std::set<std::string> taken) {
    return [taken = std::move(taken)](const std::string& path) { return taken.contains(path); };
}

TEST(FileOp, SplitsNamesAtTheLastInnerDot) {
    struct Case {
        std::string name, stem, ext;
    };
    // A dot counts only with text on both sides. The leading dot of ".profile" and the final one
    // of "notes." stay in the stem, and joining stem and extension therefore loses no dot.
    const Case cases[] = {
        {"archive.tar.gz", "archive.tar", "gz"},
        {".profile", ".profile", ""},
        {"notes.", "notes.", ""},
        {"README", "README", ""},
        {"photo.jpg", "photo", "jpg"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileOp::splitName(c.name), (FileOp::NameParts{c.stem, c.ext})) << c.name;
    EXPECT_EQ(FileOp::numberedName("photo.jpg", 2), "photo 2.jpg");
    EXPECT_EQ(FileOp::numberedName("Folder", 3), "Folder 3");
    EXPECT_EQ(FileOp::numberedName(".env", 2), ".env 2");
}

// A numbered name never outgrows the volume's limit: the stem gives way, between two characters,
// and the number and extension stay.
TEST(FileOp, ANumberedNameIsCutToTheNameLimit) {
    const std::string e = "\xc3\xa9";       // é, two bytes
    const std::string eAcute = "e\xcc\x81"; // e and a combining acute: one character of three bytes
    struct Case {
        const char* what;
        std::string name;
        long long number;
        std::size_t nameMax;
        std::string expected;
    };
    // The limit counts bytes. With a limit of 10, " 2.txt" takes 6 and leaves 4 for the stem: "ab"
    // plus one two-byte é fits exactly, whereas "ab" plus the three-byte accented e needs 5, so
    // the whole character goes. In the last row " 2." and 253 bytes of extension already make 256,
    // so the name is cut as one piece to 253 bytes and " 2" follows it.
    const std::vector<Case> cases = {
        {"room enough", "photo.jpg", 2, 255, "photo 2.jpg"},
        {"the full 255 bytes", std::string(251, 'a') + ".txt", 2, 255, std::string(249, 'a') + " 2.txt"},
        {"a longer number takes more", std::string(251, 'a') + ".txt", 10, 255,
         std::string(248, 'a') + " 10.txt"},
        {"two-byte characters stay whole", "ab" + e + e + ".txt", 2, 10, "ab" + e + " 2.txt"},
        {"a combining mark stays with its letter", "ab" + eAcute + ".txt", 2, 10, "ab 2.txt"},
        {"bytes that are not UTF-8 are cut as bytes", "ab\xff\xfe.txt", 2, 9, "ab\xff 2.txt"},
        {"no extension", std::string(255, 'f'), 3, 255, std::string(253, 'f') + " 3"},
        {"an extension with no room left goes with the stem", "a." + std::string(253, 'x'), 2, 255,
         "a." + std::string(251, 'x') + " 2"},
    };
    for (const auto& c : cases) {
        const std::string numbered = FileOp::numberedName(c.name, c.number, c.nameMax);
        EXPECT_EQ(numbered, c.expected) << c.what;
        // At most, not exactly: cutting between characters can leave bytes unused, as in "ab
        // 2.txt", which has 8 of its 10.
        EXPECT_LE(numbered.size(), c.nameMax) << c.what;
    }
    // The clash is found under the full 255-byte name, and only the numbered name is shortened: 94
    // letters and the 6 bytes of " 2.txt" make 100. The directory part does not count towards the
    // limit.
    std::set<std::string> taken = {"/d/" + std::string(251, 'a') + ".txt"};
    const auto planned = FileOp::plan(
        {"/s/" + std::string(251, 'a') + ".txt"}, "/d",
        [](const std::string&) { return ConflictResolution::keepBoth; }, existsIn(taken), 100);
    EXPECT_EQ(planned[0].destination, "/d/" + std::string(94, 'a') + " 2.txt");
}

TEST(FileOp, UniqueNameTriesNumberedVariantsFromTwo) {
    EXPECT_EQ(FileOp::uniqueName("report.pdf", existsIn({"report.pdf", "report 2.pdf"})), "report 3.pdf");
    std::vector<std::string> asked;
    EXPECT_EQ(FileOp::uniqueName("report.pdf",
                                 [&](const std::string& name) {
                                     asked.push_back(name);
                                     return false;
                                 }),
              "report.pdf");
    // The unnumbered name is tried first, and a free one ends the search after a single query.
    EXPECT_EQ(asked, std::vector<std::string>{"report.pdf"});
}

TEST(FileOp, IntoSelfAndNoOpTests) {
    struct Case {
        std::string source, destDir;
        bool intoSelf, noOp;
    };
    // Paths are compared by whole components, so "/a/bc" is not inside "/a/b" although the text
    // begins the same. A trailing slash changes nothing, and the root contains any destination. A
    // move is a no-op when the destination is the source's own parent.
    const Case cases[] = {
        {"/a/b", "/a/b/", true, false},     {"/a/b", "/a/b/c", true, false},  {"/", "/tmp", true, false},
        {"/a/b", "/a/bc", false, false},    {"/a/b.txt", "/a/", false, true}, {"/top", "/", false, true},
        {"/a/b.txt", "/a/b", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileOp::isMoveIntoSelf(c.source, c.destDir), c.intoSelf) << c.source << " " << c.destDir;
        EXPECT_EQ(FileOp::isNoOpMove(c.source, c.destDir), c.noOp) << c.source << " " << c.destDir;
    }
}

TEST(FileOp, ConflictsKeepSourceOrderAndRepeats) {
    auto conflicting =
        FileOp::conflicts({"/x/a.txt", "/y/b.txt", "/z/a.txt/"}, "/d/", existsIn({"/d/a.txt"}));
    // The sources come back as they were spelled, trailing slash included, although the slash is
    // ignored when the name is looked up.
    EXPECT_EQ(conflicting, (std::vector<std::string>{"/x/a.txt", "/z/a.txt/"}));
}

TEST(FileOp, PlanNumbersClashesWithinTheBatchWithoutAsking) {
    int asked = 0;
    auto plan = FileOp::plan(
        {"/x/a.txt", "/y/a.txt"}, "/d",
        [&](const std::string&) {
            ++asked;
            // Replace would show up as Action::replace in the plan if this callback were consulted
            // by mistake.
            return ConflictResolution::replace;
        },
        existsIn({}));
    EXPECT_EQ(asked, 0);
    // Nothing exists on disk here; the second file is numbered because the first has already
    // claimed "/d/a.txt" within the batch.
    EXPECT_EQ(plan, (std::vector<FileOp::PlannedOp>{{"/x/a.txt", "/d/a.txt", Action::place},
                                                    {"/y/a.txt", "/d/a 2.txt", Action::place}}));
}

TEST(FileOp, PlanAppliesEachResolution) {
    struct Case {
        ConflictResolution first, second;
        std::vector<FileOp::PlannedOp> expected;
    };
    // With keepBoth the first file claims only "a 2.txt", so the second still meets the existing
    // file, is asked about it, and moves on to "a 3.txt". After replace the first file owns
    // "a.txt", and the second is numbered unasked, since replacing again would destroy the file
    // just placed.
    const Case cases[] = {
        {ConflictResolution::keepBoth,
         ConflictResolution::keepBoth,
         {{"/x/a.txt", "/d/a 2.txt", Action::place}, {"/y/a.txt", "/d/a 3.txt", Action::place}}},
        {ConflictResolution::replace,
         ConflictResolution::replace,
         {{"/x/a.txt", "/d/a.txt", Action::replace}, {"/y/a.txt", "/d/a 2.txt", Action::place}}},
        // A skipped source claims nothing, so the next one is asked and keeps both.
        {ConflictResolution::skip,
         ConflictResolution::keepBoth,
         {{"/x/a.txt", "/d/a.txt", Action::skip}, {"/y/a.txt", "/d/a 2.txt", Action::place}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        auto plan = FileOp::plan(
            {"/x/a.txt", "/y/a.txt"}, "/d",
            [&](const std::string& source) {
                asked.push_back(source);
                // The answer depends on the order of the calls, not on the source: the path is
                // already recorded, so a size of 1 means the first question.
                return asked.size() == 1 ? c.first : c.second;
            },
            existsIn({"/d/a.txt"}));
        EXPECT_EQ(plan, c.expected);
        bool secondAsked = c.first == ConflictResolution::skip || c.first == ConflictResolution::keepBoth;
        EXPECT_EQ(asked.size(), secondAsked ? 2u : 1u);
    }
}

TEST(FileOp, PlanHandlesTheRootAndTrailingSlashes) {
    auto keepBoth = [](const std::string&) { return ConflictResolution::keepBoth; };
    // Joining with the root must not give "//a.txt", and below, the destination loses its extra
    // slashes while the source keeps its spelling.
    EXPECT_EQ(FileOp::plan({"/x/a.txt"}, "/", keepBoth, existsIn({})),
              (std::vector<FileOp::PlannedOp>{{"/x/a.txt", "/a.txt", Action::place}}));
    EXPECT_EQ(FileOp::plan({"/x/Folder/"}, "/d///", keepBoth, existsIn({})),
              (std::vector<FileOp::PlannedOp>{{"/x/Folder/", "/d/Folder", Action::place}}));
}

TEST(NewFolder, SanitizesTypedNames) {
    struct Case {
        std::string typed, sanitized;
    };
    // Slashes and colons become hyphens, while control and format characters are removed without a
    // substitute. Leading dots and spaces are stripped together, so ". . ." ends up empty and
    // takes the default name, but the inner dot of "Photos.2024" survives.
    const Case cases[] = {
        {"  Q3: plans/drafts  ", "Q3- plans-drafts"},
        {".hidden", "hidden"},
        {"", "New Folder"},
        {"   ", "New Folder"},
        {"...", "New Folder"},
        {"a\tb", "ab"},
        {"a\u200Bb\nc", "abc"}, // zero-width space is a format character
        {". . .", "New Folder"},
        {"..  x", "x"},
        {"Photos.2024", "Photos.2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewFolder::sanitizedFolderName(c.typed), c.sanitized) << c.typed;
}

TEST(NewFolder, UniqueFolderNameNumbersWithoutSplittingExtensions) {
    EXPECT_EQ(NewFolder::uniqueFolderName("New Folder", existsIn({"New Folder", "New Folder 2"})),
              "New Folder 3");
    // A folder's dot does not start an extension: numberedName would turn this into "Photos
    // 2.2024".
    EXPECT_EQ(NewFolder::uniqueFolderName("Photos.2024", existsIn({"Photos.2024"})), "Photos.2024 2");
    // The typed name is sanitized here as well, so callers may pass raw input.
    EXPECT_EQ(NewFolder::uniqueFolderName(" a/b ", existsIn({})), "a-b");
}

} // namespace
} // namespace veltrip
