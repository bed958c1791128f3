/*
 * Feeds selections of made-up sources to BatchRename and checks the state each row gets, the
 * operations that follow and whether the plan may run. No files are touched: a Disk built from a
 * set of paths answers whether a destination exists and whether it is the source itself, and notes
 * the paths it is asked about. The states have a rank: a missing source comes before an illegal
 * name, an illegal name before one that is too long or unchanged, and the disk is asked last.
 * Whether two spellings collide within a selection depends on the Source's folder, not on the
 * Disk.
 */
#include "VeltripCore/Rename/BatchRenamePlan.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

using BatchRename::Plan;
using BatchRename::RenameOp;
using BatchRename::Row;
using BatchRename::RowState;
using BatchRename::Source;
using BatchRename::Transform;

// An item that is present. As built here, its folder counts as ignoring case and as taking names
// of up to 255 bytes; onExt4 and withNameMax each change one of these.
Source file(const std::string& path) {
    return Source(path, true, false, std::nullopt);
}
Source missing(const std::string& path) {
    return Source(path, false, false, std::nullopt);
}
// An item on a volume that respects letter case (ext4, as most Linux volumes).
Source onExt4(Source source) {
    source.folderIgnoresCase = false;
    return source;
}
Source withNameMax(Source source, std::size_t nameMax) {
    source.folderNameMax = nameMax;
    return source;
}

// A disk of the given paths, case-sensitive unless `foldsCase`, counting what it is asked.
struct Disk {
    Disk(std::set<std::string> paths = {}, bool foldsCase = false)
        : paths(std::move(paths)), foldsCase(foldsCase) {}

    std::set<std::string> paths;
    bool foldsCase = false;
    // Mutable because the function made by the const exists() records into it.
    mutable std::vector<std::string> asked;

    BatchRename::DestinationExists exists() const {
        // The function holds a pointer to this Disk, so the Disk must outlive the call it is
        // passed to.
        return [this](const std::string& path) {
            asked.push_back(path);
            if (paths.contains(path))
                return true;
            if (!foldsCase)
                return false;
            // The exact text is not stored, so compare without case: with /p/Photo.JPG stored,
            // /p/Photo.jpg counts as existing.
            for (const auto& existing : paths) {
                if (std::equal(existing.begin(), existing.end(), path.begin(), path.end(),
                               [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
                    return true;
            }
            return false;
        };
    }
    // On a folding volume both spellings name the source; otherwise only the same text does.
    BatchRename::SameItem sameItem() const {
        return [this](const std::string& source, const std::string& destination) {
            if (source == destination)
                return true;
            // A destination that exists only through folding has no entry of its own and is taken
            // for the source; one stored under its exact text is a distinct item. The source text
            // is not compared here, so the answer has meaning only for two spellings of one name.
            return foldsCase && !paths.contains(destination);
        };
    }
};

std::vector<RowState> states(const Plan& plan) {
    std::vector<RowState> found;
    for (const Row& row : plan.rows)
        found.push_back(row.state);
    return found;
}

TEST(BatchRenamePlan, RowStatesFromATransform) {
    using S = RowState;
    struct Case {
        const char* what;
        std::vector<Source> sources;
        Transform transform;
        Disk disk;
        // One state per source, in the order of the sources, for folders that ignore case.
        std::vector<RowState> expected;
        // On a volume that respects letter case (ext4, as most Linux volumes), where it differs.
        std::optional<std::vector<RowState>> onExt4 = std::nullopt;
    };
    // The upper-case change has to be asked for; ExtensionCaseChange{} in the table lowers the
    // extension, JPG to jpg.
    const Transform upper = Transform::ExtensionCaseChange{BatchRename::ExtensionCase::upper};
    // Several cases turn on small differences in the names. Cleaning "a  b.jpg" and "a   b.jpg"
    // gives "a b.jpg" twice, and both rows collide rather than the first one winning. Replacing
    // "a." with "B." gives "B.jpg", which is the selected "b.jpg" where case is ignored and a free
    // name where it is not; "b.jpg" keeps its name and so still occupies it. Two unchanged rows on
    // one path are no collision. "a:b.jpg" is illegal although the transform finds nothing in it
    // to replace.
    const std::vector<Case> cases = {
        {"empty", {}, Transform::PrefixSuffix{"x", ""}, {}, {}},
        {"nothing found to replace",
         {file("/p/a.txt"), file("/p/b.txt")},
         Transform::FindReplace{"zz", "y"},
         {},
         {S::unchanged, S::unchanged}},
        {"same new name twice",
         {file("/p/a  b.jpg"), file("/p/a   b.jpg")},
         Transform::CleanupWhitespace{},
         {},
         {S::collision, S::collision}},
        {"new names differing only in case collide where case is ignored",
         {file("/p/a  b.jpg"), file("/p/A   b.jpg")},
         Transform::CleanupWhitespace{},
         {},
         {S::collision, S::collision},
         std::vector{S::ready, S::ready}},
        // "Case.txt" and "case.txt" are two names on ext4 and one on vfat, exfat or a casefolded folder.
        {"two names in different case, prefixed",
         {file("/p/Case.txt"), file("/p/case.txt")},
         Transform::PrefixSuffix{"PRE-", ""},
         {},
         {S::collision, S::collision},
         std::vector{S::ready, S::ready}},
        {"the target is a selected item's name in another case",
         {file("/p/a.jpg"), file("/p/b.jpg")},
         Transform::FindReplace{"a.", "B."},
         {{"/p/b.jpg"}},
         {S::targetOccupiedBySelection, S::unchanged},
         std::vector{S::ready, S::unchanged}},
        {"same path twice, changed",
         {file("/p/a.jpg"), file("/p/a.jpg")},
         Transform::PrefixSuffix{"x", ""},
         {},
         {S::collision, S::collision}},
        {"same path twice, unchanged",
         {file("/p/a.jpg"), file("/p/a.jpg")},
         Transform::PrefixSuffix{"", ""},
         {},
         {S::unchanged, S::unchanged}},
        {"target is another selected item",
         {file("/p/a.jpg"), file("/p/b.jpg")},
         Transform::FindReplace{"a.", "b."},
         {{"/p/b.jpg"}},
         {S::targetOccupiedBySelection, S::unchanged}},
        {"target exists",
         {file("/p/a.jpg")},
         Transform::FindReplace{"a", "c"},
         {{"/p/c.jpg"}},
         {S::targetExists}},
        {"missing before illegal",
         {missing("/p/a.jpg")},
         Transform::FindReplace{"a", "x/y"},
         {},
         {S::missing}},
        {"illegal before unchanged",
         {file("/p/a:b.jpg")},
         Transform::FindReplace{"q", "r"},
         {},
         {S::illegalName}},
        {"extension made upper-case",
         {file("/p/IMG_1.jpg"), file("/p/IMG_2.JPG")},
         upper,
         {},
         {S::ready, S::unchanged}},
        // A case-only change beside and without a distinct namesake.
        {"case-only, nothing there",
         {file("/p/Photo.JPG")},
         Transform::ExtensionCaseChange{},
         {{"/p/Photo.JPG"}},
         {S::ready}},
        {"case-only, the source itself there",
         {file("/p/Photo.JPG")},
         Transform::ExtensionCaseChange{},
         {{"/p/Photo.JPG"}, true},
         {S::ready}},
        {"case-only, a distinct namesake there",
         {file("/p/Photo.JPG")},
         Transform::ExtensionCaseChange{},
         {{"/p/Photo.JPG", "/p/Photo.jpg"}},
         {S::targetExists},
         std::vector{S::targetExists}},
    };
    for (const Case& c : cases) {
        const Plan plan = BatchRename::plan(c.sources, c.transform, c.disk.exists(), c.disk.sameItem());
        EXPECT_EQ(states(plan), c.expected) << c.what;
        // A row yields an operation only when it is ready, so the two counts must agree even in
        // plans that are blocked as a whole.
        std::size_t ready = 0;
        for (const Row& row : plan.rows)
            ready += row.state == RowState::ready;
        EXPECT_EQ(plan.operations.size(), ready) << c.what;
        if (!c.onExt4)
            continue;
        // The same selection again with only the folder's case rule changed. The Disk stays the
        // same, so a different result comes from the Source alone.
        std::vector<Source> ext4;
        for (const Source& source : c.sources)
            ext4.push_back(onExt4(source));
        EXPECT_EQ(states(BatchRename::plan(ext4, c.transform, c.disk.exists(), c.disk.sameItem())), *c.onExt4)
            << c.what << " on ext4";
    }
}

// On a volume that respects letter case, another spelling of a name is another name.
TEST(BatchRenamePlan, ARenameInAnotherCaseOnAVolumeThatRespectsIt) {
    // Both spellings are stored, so the destination exists and, without folding, is not the
    // source.
    Disk ext4Disk{{"/p/Report.txt", "/p/report.txt"}};
    EXPECT_EQ(BatchRename::singleRename(onExt4(file("/p/Report.txt")), "report.txt", ext4Disk.exists(),
                                        ext4Disk.sameItem())
                  .state,
              RowState::targetExists);
    Disk empty;
    EXPECT_EQ(BatchRename::singleRename(onExt4(file("/p/Report.txt")), "REPORT.txt", empty.exists(),
                                        empty.sameItem())
                  .state,
              RowState::ready);
}

// A name the volume cannot hold is blocked in the preview, not refused by the system call later.
// The limit is in bytes, as the volume counts.
TEST(BatchRenamePlan, ANewNameLongerThanTheVolumeTakesIsBlocked) {
    using S = RowState;
    // With ".txt" this makes 254 bytes: the prefix "a" reaches exactly 255 and "ab" goes one over.
    const std::string stem250(250, 'n');
    std::string twoByteStem;
    // Each round adds one character of two UTF-8 bytes, 250 bytes in all. With "ab" and ".txt" the
    // name has 131 characters but 256 bytes, so a count of characters would let it pass.
    for (int i = 0; i < 125; ++i)
        twoByteStem += "\xc3\xa9";
    struct Case {
        const char* what;
        Source source;
        Transform transform;
        RowState expected;
    };
    // The folder limit of 8 is broken by "1234a.txt", which has 9 bytes. The last two names are
    // too long as well, at 256 and 257 bytes, and show that a missing source and an illegal name
    // are reported first.
    const std::vector<Case> cases = {
        {"255 bytes fit", file("/p/" + stem250 + ".txt"), Transform::PrefixSuffix{"a", ""}, S::ready},
        {"256 bytes do not", file("/p/" + stem250 + ".txt"), Transform::PrefixSuffix{"ab", ""},
         S::nameTooLong},
        {"counted in bytes, not characters", file("/p/" + twoByteStem + ".txt"),
         Transform::PrefixSuffix{"ab", ""}, S::nameTooLong},
        {"the volume's own limit", withNameMax(file("/p/a.txt"), 8), Transform::PrefixSuffix{"1234", ""},
         S::nameTooLong},
        {"missing first", missing("/p/" + stem250 + ".txt"), Transform::PrefixSuffix{"ab", ""}, S::missing},
        {"illegal first", file("/p/" + stem250 + ".txt"), Transform::PrefixSuffix{"a:b", ""}, S::illegalName},
    };
    for (const Case& c : cases) {
        // A new Disk for each case, so that `asked` holds the questions of this plan alone.
        Disk disk;
        const Plan plan = BatchRename::plan({c.source}, c.transform, disk.exists(), disk.sameItem());
        EXPECT_EQ(states(plan), std::vector<RowState>{c.expected}) << c.what;
        EXPECT_EQ(plan.canExecute(), c.expected == S::ready) << c.what;
        // Length is settled from the name and the folder's limit, without a look at the disk.
        if (c.expected == S::nameTooLong) {
            EXPECT_TRUE(disk.asked.empty()) << c.what;
        }
    }
    Disk disk;
    EXPECT_EQ(
        BatchRename::singleRename(file("/p/a.txt"), std::string(256, 'z'), disk.exists(), disk.sameItem())
            .state,
        RowState::nameTooLong);
    EXPECT_EQ(BatchRename::displayText(RowState::nameTooLong), "Name too long");
    // The number in the text is the limit passed in, since folders can differ in it.
    EXPECT_EQ(BatchRename::nameTooLongReason(255),
              "That name is longer than the 255 bytes a name can have here.");
}

TEST(BatchRenamePlan, RowsOperationsAndTheirCounts) {
    Disk disk{{"/p/x-c.jpg"}};
    // Two paths test how folder and name are split: the trailing slash of "/p/a.jpg/" is dropped,
    // and "/x.txt" lies in the root, where the destination must be "/x-x.txt" with a single slash.
    const std::vector<Source> sources = {file("/p/a.jpg/"), file("/p/b.jpg"), file("/p/c.jpg"),
                                         file("/x.txt")};
    const Plan plan =
        BatchRename::plan(sources, Transform::PrefixSuffix{"x-", ""}, disk.exists(), disk.sameItem());
    ASSERT_EQ(plan.rows.size(), 4u);
    EXPECT_EQ(plan.rows[0], (Row{"/p/a.jpg", "a.jpg", "x-a.jpg", "/p/x-a.jpg", RowState::ready}));
    EXPECT_EQ(plan.rows[3], (Row{"/x.txt", "x.txt", "x-x.txt", "/x-x.txt", RowState::ready}));
    EXPECT_EQ(plan.rows[2].state, RowState::targetExists);
    // Operations keep the order of the selection and leave out c.jpg, whose target is on the disk.
    EXPECT_EQ(plan.operations,
              (std::vector<RenameOp>{
                  {"/p/a.jpg", "/p/x-a.jpg"}, {"/p/b.jpg", "/p/x-b.jpg"}, {"/x.txt", "/x-x.txt"}}));
    // One blocked row stops the whole plan, although three operations are ready.
    EXPECT_EQ(plan.blockingCount(), 1u);
    EXPECT_FALSE(plan.canExecute());

    const Plan empty =
        BatchRename::plan({}, Transform::PrefixSuffix{"x", ""}, disk.exists(), disk.sameItem());
    // Nothing blocks an empty plan, yet it cannot run: the absence of blocking rows is not enough.
    EXPECT_FALSE(empty.canExecute());
    EXPECT_EQ(empty.blockingCount(), 0u);
}

TEST(BatchRenamePlan, TheDiskIsAskedOnlyForRowsThatPassedEveryOtherRule) {
    Disk disk;
    const std::vector<Source> sources = {file("/p/a.jpg"), file("/p/b.jpg"), missing("/p/m.jpg"),
                                         file("/p/ok.jpg")};
    // Only a.jpg would change, and its target b.jpg is selected. The other rows are unchanged or
    // missing, so no question reaches the disk.
    BatchRename::plan(sources, Transform::FindReplace{"a.", "b."}, disk.exists(), disk.sameItem());
    EXPECT_TRUE(disk.asked.empty());
    BatchRename::plan(sources, Transform::PrefixSuffix{"n", ""}, disk.exists(), disk.sameItem());
    // The first plan asked nothing, so the list comes from the second one alone: the destinations
    // in row order, without the missing m.jpg.
    EXPECT_EQ(disk.asked, (std::vector<std::string>{"/p/na.jpg", "/p/nb.jpg", "/p/nok.jpg"}));
}

TEST(BatchRenamePlan, TypedNamesAreTrimmedAndBlankOrAbsentOnesKeepTheName) {
    Disk disk;
    const std::vector<Source> sources = {file("/p/a.jpg"), file("/p/b.jpg"), file("/p/c.jpg"),
                                         file("/p/d.jpg")};
    // Three typed names for four sources: one with blanks and a line break around it, one all
    // blank, one not given, and none at all for d.jpg. The list may be shorter than the selection.
    const Plan plan =
        BatchRename::plan(sources, {"  New.jpg \n", "   ", std::nullopt}, disk.exists(), disk.sameItem());
    EXPECT_EQ(states(plan), (std::vector<RowState>{RowState::ready, RowState::unchanged, RowState::unchanged,
                                                   RowState::unchanged}));
    EXPECT_EQ(plan.rows[0].newName, "New.jpg");
    EXPECT_EQ(plan.rows[0].destination, "/p/New.jpg");
}

TEST(BatchRenamePlan, SingleRename) {
    struct Case {
        const char* what;
        Source source;
        std::string typed;
        Disk disk;
        RowState expected;
        // False where the name or the source settles the state by itself, so that the disk is not
        // consulted.
        bool asksTheDisk;
    };
    // "Report.txt " equals the old name once trimmed and is unchanged. The name with a NUL is
    // built with its length of 3, as a plain literal would end at the NUL and leave the legal name
    // "a". The missing item is also given an illegal name, to show which of the two wins.
    const std::vector<Case> cases = {
        {"case only, nothing there",
         file("/p/Report.txt"),
         "report.txt",
         {{"/p/Report.txt"}},
         RowState::ready,
         true},
        {"case only, source itself there",
         file("/p/Report.txt"),
         "report.txt",
         {{"/p/Report.txt"}, true},
         RowState::ready,
         true},
        {"case only, distinct namesake",
         file("/p/Report.txt"),
         "report.txt",
         {{"/p/Report.txt", "/p/report.txt"}},
         RowState::targetExists,
         true},
        {"same name with a blank", file("/p/Report.txt"), "Report.txt ", {}, RowState::unchanged, false},
        {"colon", file("/p/Report.txt"), "a:b", {}, RowState::illegalName, false},
        {"NUL", file("/p/Report.txt"), std::string("a\0b", 3), {}, RowState::illegalName, false},
        {"sibling", file("/p/Report.txt"), "Other.txt", {{"/p/Other.txt"}}, RowState::targetExists, true},
        {"free", file("/p/Report.txt"), "Other.txt", {}, RowState::ready, true},
        {"missing", missing("/p/Report.txt"), "a:b", {}, RowState::missing, false},
    };
    for (const Case& c : cases) {
        const Row row = BatchRename::singleRename(c.source, c.typed, c.disk.exists(), c.disk.sameItem());
        EXPECT_EQ(row.state, c.expected) << c.what;
        EXPECT_EQ(!c.disk.asked.empty(), c.asksTheDisk) << c.what;
    }
    Disk disk;
    // An item in the root, with blanks around the typed name: the destination is built from the
    // trimmed name.
    EXPECT_EQ(BatchRename::singleRename(file("/Report.txt"), "  b.txt ", disk.exists(), disk.sameItem()),
              (Row{"/Report.txt", "Report.txt", "b.txt", "/b.txt", RowState::ready}));
}

TEST(BatchRenamePlan, IllegalNamesAndInverseOperations) {
    // Blanks at the ends don't hide a reserved name: " .. " is as illegal as "..", and "  " as the
    // empty name.
    for (const std::string& name :
         std::vector<std::string>{"", "  ", ".", " .. ", "a/b", "a:b", std::string("a\0", 2)})
        EXPECT_TRUE(BatchRename::isIllegalName(name)) << name;
    // A leading dot or blank is allowed, and so is "...", since only "." and ".." are reserved.
    for (const char* name : {".profile", " a", "...", "a.b"})
        EXPECT_FALSE(BatchRename::isIllegalName(name)) << name;

    // Each pair is swapped and the order reversed, so the last rename is undone first. With A to B
    // and then C to A, undoing the first one first would find A taken.
    EXPECT_EQ(BatchRename::inverseOperations({{"A", "B"}, {"C", "D"}}),
              (std::vector<RenameOp>{{"D", "C"}, {"B", "A"}}));
    EXPECT_EQ(BatchRename::displayText(RowState::targetOccupiedBySelection), "Target is selected");
    // An unchanged row yields no operation but doesn't hold up the others, unlike a missing one.
    EXPECT_FALSE(BatchRename::blocksExecution(RowState::unchanged));
    EXPECT_TRUE(BatchRename::blocksExecution(RowState::missing));
}

} // namespace
} // namespace veltrip
