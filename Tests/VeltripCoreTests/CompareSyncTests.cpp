/*
 * Checks the comparison on entries made in memory, without touching the disk. Two lists of entries
 * go into plan, which pairs them by normalized relative path, gives each pair a state and an
 * action, and sorts the rows; executableOps then turns the rows that have something to copy into
 * copy operations. Plans built by hand from rows cover combinations that plan does not produce
 * here. The remaining tests pin the path helpers and the texts for states, actions and kinds.
 */
#include "VeltripCore/CompareSync/CompareSync.h"

#include <gtest/gtest.h>

#include <tuple>

namespace veltrip {
namespace {

using namespace CompareSync;

// The full path lies under /src even when the entry is used as a target. The table cases can
// ignore that, since summary leaves full paths out.
Entry file(std::string path, std::optional<std::int64_t> size, std::optional<double> time) {
    return Entry(path, "/src/" + path, EntryKind::file, size,
                 time ? std::optional<Date>(Date{*time}) : std::nullopt);
}

// A folder has no size here and a fixed time, so a folder row that came out as changed would point
// to the time being compared.
Entry folder(std::string path) {
    return Entry(path, "/src/" + path, EntryKind::folder, std::nullopt, Date{5});
}

using Expected = std::tuple<std::string, RowState, Action>;

// Keeps the row order, so comparing two summaries also checks the sorting.
std::vector<Expected> summary(const Plan& plan) {
    std::vector<Expected> rows;
    for (const auto& row : plan.rows)
        rows.emplace_back(row.relativePath, row.state, row.action);
    return rows;
}

// For two files, differing sizes decide first, and a size known on one side alone counts as a
// difference. With equal or absent sizes the source must be more than one second newer to be an
// update; an older source or a missing time leaves the row the same. Differing kinds give a
// mismatch with no action, so a file never replaces a folder or the reverse.
TEST(CompareSync, PlansOneRowPerPathOfEitherSide) {
    struct Case {
        std::string name;
        std::vector<Entry> source, target;
        std::vector<Expected> rows;
    };
    const auto New = RowState::newItem;
    const auto Changed = RowState::changed;
    const auto Same = RowState::same;
    const auto Missing = RowState::missing;
    const auto Mismatch = RowState::typeMismatch;
    const auto Copy = Action::copyNew;
    const auto Update = Action::update;
    const auto None = Action::none;
    // Against a target time of 1000, a source at 1001.0 is exactly one second newer and stays the
    // same, while 1001.001 is past the limit and becomes an update. In the last case "/a/b/" and
    // "a/b" are one key: the first has size 1 like the target, so the row is the same; had the
    // second won, size 2 against 1 would give changed. The two spellings of the accented name
    // differ in their bytes, so they make one missing and one new row.
    const std::vector<Case> cases = {
        {"empty", {}, {}, {}},
        {"one second newer is the same; a millisecond more is changed; older is the same",
         {file("a", 10, 1001.0), file("b", 10, 1001.001), file("c", 10, 500)},
         {file("a", 10, 1000), file("b", 10, 1000), file("c", 10, 1000)},
         {{"a", Same, None}, {"b", Changed, Update}, {"c", Same, None}}},
        {"sizes differ whatever the times; a size on one side only differs",
         {file("a", 10, 1), file("b", std::nullopt, 1000), file("c", 5, 1000)},
         {file("a", 11, 1000), file("b", 7, 1000), file("c", std::nullopt, 1000)},
         {{"a", Changed, Update}, {"b", Changed, Update}, {"c", Changed, Update}}},
        {"no sizes: by time alone; a time missing on either side is the same",
         {file("a", std::nullopt, 1002), file("b", std::nullopt, std::nullopt), file("c", 3, 2000)},
         {file("a", std::nullopt, 1000), file("b", std::nullopt, 1000), file("c", 3, std::nullopt)},
         {{"a", Changed, Update}, {"b", Same, None}, {"c", Same, None}}},
        {"kinds differ; folders and other items are never changed",
         {file("a", 1, 1), folder("b"), Entry("c", "/src/c", EntryKind::other, 1, Date{9000})},
         {folder("a"), Entry("b", "/dst/b", EntryKind::folder, 999, Date{1}),
          Entry("c", "/dst/c", EntryKind::other, 2, Date{1})},
         {{"a", Mismatch, None}, {"b", Same, None}, {"c", Same, None}}},
        {"source only is new, target only is missing",
         {file("new", 1, 1)},
         {file("old", 1, 1)},
         {{"new", New, Copy}, {"old", Missing, None}}},
        {"numbers by value; letter case makes separate rows",
         {file("file10", 1, 1), file("readme", 1, 1), file("file2", 1, 1)},
         {file("Readme", 1, 1), file("file2", 1, 1)},
         {{"file2", Same, None}, {"file10", New, Copy}, {"readme", New, Copy}, {"Readme", Missing, None}}},
        {"keys are the names on disk: blanks and the Unicode form count",
         {file(" a", 1, 1), file("a", 1, 1), file("caf\u00e9", 1, 1), file("   ", 1, 1)},
         {file("a", 1, 1), file("cafe\u0301", 1, 1)},
         {{"   ", New, Copy},
          {" a", New, Copy},
          {"a", Same, None},
          {"cafe\u0301", Missing, None},
          {"caf\u00e9", New, Copy}}},
        {"the root is ignored, slashes around a path do not count, the first of a side wins",
         {file("", 1, 1), file("/", 1, 1), file("/a/b/", 1, 1), file("a/b", 2, 1)},
         {file("a/b//", 1, 1)},
         {{"a/b", Same, None}}},
    };
    for (const auto& c : cases) {
        // The roots carry surplus trailing slashes in every case, to show that the plan stores
        // them trimmed.
        const Plan result = plan("/src/", "/dst//", c.source, c.target);
        EXPECT_EQ(summary(result), c.rows) << c.name;
        EXPECT_EQ(result.sourceRoot, "/src") << c.name;
        EXPECT_EQ(result.targetRoot, "/dst") << c.name;
        // A row comes from at least one of the two lists, so a computed row without both entries
        // would be an error.
        for (const auto& row : result.rows)
            EXPECT_TRUE(row.source || row.target) << c.name;
    }
}

TEST(CompareSync, RowsCarryBothSidesAndTheFirstEntryOfARepeatedPath) {
    const Entry first = file("x", 1, 1);
    Entry second = file("x", 2, 2);
    // The repeated entry differs in size, time and full path, so the comparison with the first one
    // fails if any of these is taken from it.
    second.fullPath = "/elsewhere/x";
    // The trailing slash on the full path must be gone when the entry is read back from the row.
    const Entry target = Entry("x", "/dst/x/", EntryKind::file, 1, Date{1});
    const Plan result = plan("/src", "/dst", {first, second}, {target});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].source, first);
    EXPECT_EQ(result.rows[0].target->fullPath, "/dst/x");
}

TEST(CompareSync, ExecutableOpsAreTheActionRowsWithASource) {
    // Source "a" is at 2000 against 1 in the target, which makes it an update; "b" exists in the
    // source alone and is a new copy. The input lists "b" first, but operations follow the sorted
    // rows, so "a" comes out ahead. The rows "same" and "gone" have no action and give no
    // operation.
    const Plan computed = plan("/src", "/dst", {file("b", 1, 1), file("a", 1, 2000), file("same", 1, 1)},
                               {file("a", 1, 1), file("same", 1, 1), file("gone", 1, 1)});
    EXPECT_EQ(computed.executableOps(), (std::vector<CopyOp>{CopyOp("/src/a", "a", Action::update),
                                                             CopyOp("/src/b", "b", Action::copyNew)}));
    EXPECT_EQ(computed.executableCount(), 2u);

    // Built by hand: a copy row without a source has nothing to copy.
    const Plan byHand("/s", "/t",
                      {Row("/lost/", std::nullopt, std::nullopt, RowState::newItem, Action::copyNew),
                       Row("kept", file("kept", 1, 1), std::nullopt, RowState::newItem, Action::copyNew)});
    EXPECT_EQ(byHand.rows[0].relativePath, "lost");
    // The root is "/s" but the entry's own path is "/src/kept", and the operation must use the
    // latter rather than join root and name. The slash at the end of the expected path makes no
    // difference to the comparison.
    EXPECT_EQ(byHand.executableOps(), (std::vector<CopyOp>{CopyOp("/src/kept/", "kept", Action::copyNew)}));
    EXPECT_EQ(byHand.executableCount(), 1u);
}

// With root "/" the joined path is "/a", not "//a". Under "/s", row "c" holds an entry with
// another relative path and row "d" one that lies deeper than its name says. Row "e" has "/sxe",
// as long as the joined "/s/e" but with a different character where the separator belongs, so a
// check by length and ending would wrongly drop it. Sizes of 0 and -1 and negative times must come
// back as values, distinct from absent ones.
TEST(CompareSync, APlanHandsBackEveryRowAsItWasGiven) {
    // Rows keep an item's paths only where its root and the row's path do not give them.
    const std::vector<std::pair<std::string, std::vector<Row>>> cases = {
        {"/",
         {Row("a", Entry("a", "/a", EntryKind::file, 3, Date{1.5}),
              Entry("a", "/t/a", EntryKind::folder, std::nullopt, std::nullopt), RowState::typeMismatch,
              Action::none)}},
        {"/s",
         {Row("b", Entry("b", "/s/b", EntryKind::other, std::nullopt, Date{-2}), std::nullopt,
              RowState::newItem, Action::copyNew),
          Row("c", Entry("other", "/s/other", EntryKind::file, 0, Date{0}), std::nullopt, RowState::newItem,
              Action::copyNew),
          Row("d", Entry("d", "/s/e/d", EntryKind::file, 1, Date{1}), std::nullopt, RowState::newItem,
              Action::copyNew),
          Row("e", Entry("e", "/sxe", EntryKind::file, 1, Date{1}), std::nullopt, RowState::newItem,
              Action::copyNew),
          Row("f/g", std::nullopt, Entry("f/g", "/t/f/g", EntryKind::file, -1, Date{1e9}), RowState::missing,
              Action::none),
          Row("h", std::nullopt, std::nullopt, RowState::same, Action::update)}},
    };
    for (const auto& [sourceRoot, rows] : cases) {
        const Plan byHand(sourceRoot, "/t", rows);
        ASSERT_EQ(byHand.rows.size(), rows.size()) << sourceRoot;
        std::size_t index = 0;
        for (const Row& row : byHand.rows) {
            EXPECT_EQ(row, rows[index]) << sourceRoot << " row " << index;
            // Looking a path up by index must agree with the row that iteration yields at the same
            // position.
            EXPECT_EQ(byHand.rows.relativePath(index), rows[index].relativePath);
            ++index;
        }
        // Equality must hold between two separately built plans, so it has to depend on contents
        // and not on how either instance stores them.
        EXPECT_EQ(byHand, Plan(sourceRoot, "/t", rows));
    }
}

TEST(CompareSync, PathTexts) {
    // Slashes are cut from the two ends alone. Blanks, doubled slashes inside and "." parts stay,
    // because the text serves as a key and not as a resolved path.
    const std::pair<std::string, std::string> relative[] = {
        {"/a/b/", "a/b"}, {"///", ""}, {"", ""}, {" a ", " a "}, {"a//b/./c", "a//b/./c"}, {"   ", "   "},
    };
    for (const auto& [input, expected] : relative)
        EXPECT_EQ(normalizeRelativePath(input), expected) << '"' << input << '"';

    // Root and path are joined by exactly one slash: "/Volumes/B//" with "/x/" gives
    // "/Volumes/B/x". An empty path still gets the separator, which gives "/t/".
    const std::tuple<std::string, std::string, std::string> destinations[] = {
        {"/", "x", "/x"},
        {"/Volumes/B//", "/x/", "/Volumes/B/x"},
        {"/t", "", "/t/"},
        {"/t", " a", "/t/ a"},
    };
    for (const auto& [root, path, expected] : destinations)
        EXPECT_EQ(destinationPath(root, path), expected) << root << " + " << path;
}

// The raw text and the shown text are separate: the raw "copyNew" is displayed as "Copy", so a
// change of wording for users must leave the raw one alone.
TEST(CompareSync, StateAndActionTexts) {
    const std::tuple<RowState, std::string, std::string> states[] = {
        {RowState::newItem, "new", "New"},
        {RowState::changed, "changed", "Changed"},
        {RowState::same, "same", "Same"},
        {RowState::missing, "missing", "Missing"},
        {RowState::typeMismatch, "typeMismatch", "Type mismatch"},
    };
    for (const auto& [state, raw, shown] : states) {
        EXPECT_EQ(toString(state), raw);
        EXPECT_EQ(displayText(state), shown);
    }
    const std::tuple<Action, std::string, std::string> actions[] = {{Action::copyNew, "copyNew", "Copy"},
                                                                    {Action::update, "update", "Update"},
                                                                    {Action::none, "none", "-"}};
    for (const auto& [action, raw, shown] : actions) {
        EXPECT_EQ(toString(action), raw);
        EXPECT_EQ(displayText(action), shown);
    }
    // Kinds are checked by a round trip, so their texts may be anything that fromString reads back
    // to the same value.
    for (auto kind : {EntryKind::file, EntryKind::folder, EntryKind::other})
        EXPECT_EQ(fromString<EntryKind>(toString(kind)), kind);
    // Unknown text gives no value instead of falling back to the kind "other".
    EXPECT_FALSE(fromString<EntryKind>("symlink").has_value());
}

} // namespace
} // namespace veltrip
