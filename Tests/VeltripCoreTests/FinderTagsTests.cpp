/*
 * Checks the tag arithmetic on plain lists of names; no file is read or written. normalize and
 * parse clean up names, apply works out the list after an operation, and plan and copyPlan record
 * the lists before and after for each file, from which writes picks the files that change. Two
 * rules of comparison are at work: names that differ only in case are the same tag, but a file
 * counts as changed when spelling or order differs.
 */
#include "VeltripCore/Tags/FinderTags.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using Names = std::vector<std::string>;
using FinderTags::FileTags;
using FinderTags::Operation;

TEST(FinderTags, NormalizeAndParse) {
    // Names are trimmed, blank ones are dropped, and the first spelling of a tag wins, so six
    // names leave two.
    EXPECT_EQ(FinderTags::normalize({"Red", "red", " Red ", "\t\n", "", "Work"}), (Names{"Red", "Work"}));
    // Full case folding: "Straße", "STRASSE" and "strasse" are one tag, as are "ÉTÉ" and "été", a
    // decomposed spelling and the composed one, and a capital with a mark that has no composed form.
    EXPECT_EQ(FinderTags::normalize({"Straße", "STRASSE", "strasse", "ÉTÉ", "été", "e\u0301te\u0301",
                                     "ΣΊΣΥΦΟΣ", "σίσυφος", "\u01F0", "J\u030C"}),
              (Names{"Straße", "ÉTÉ", "ΣΊΣΥΦΟΣ", "\u01F0"}));
    // Folding turns ß into ss, so the capital spelling finds the stored tag.
    EXPECT_EQ(FinderTags::apply(Operation::Remove{{"STRASSE"}}, {"Straße", "Work"}), Names{"Work"});
    // Adding a tag that is already there keeps the stored spelling.
    EXPECT_EQ(FinderTags::apply(Operation::Add{{"STRASSE"}}, {"Straße"}), Names{"Straße"});

    const struct {
        // Commas and line breaks both separate names. In "a\r\nb" the carriage return is trimmed
        // off as white space.
        std::string text;
        Names names;
    } cases[] = {
        {"Red, work ,,red\nBlue", {"Red", "work", "Blue"}},
        {"", {}},
        {" , ,\n\n, ", {}},
        {"one", {"one"}},
        {"a\r\nb", {"a", "b"}},
        {"Mixed Case, MIXED case", {"Mixed Case"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinderTags::parse(c.text), c.names) << c.text;
}

TEST(FinderTags, ApplyEachOperation) {
    // Add appends new names at the end and leaves the existing order alone. Even an empty Add
    // normalises the current list, so three spellings of Red become one. Set ignores the current
    // list: b, A, b gives b, A.
    const struct {
        Operation operation;
        Names current;
        Names after;
    } cases[] = {
        {Operation::Add{{"red"}}, {"Red"}, {"Red"}},
        {Operation::Add{{"Blue"}}, {"Red"}, {"Red", "Blue"}},
        {Operation::Add{{"Blue", "BLUE", "work"}}, {"Work", "Red"}, {"Work", "Red", "Blue"}},
        {Operation::Add{{}}, {"Red", "red", " Red "}, {"Red"}},
        {Operation::Remove{{"RED"}}, {"Red", "Work"}, {"Work"}},
        {Operation::Remove{{" work ", "gone"}}, {"Red", "Work", "Blue"}, {"Red", "Blue"}},
        {Operation::Remove{{}}, {"Red"}, {"Red"}},
        {Operation::Set{{"b", "A", "b"}}, {"A", "B"}, {"b", "A"}},
        {Operation::Set{{}}, {"Red"}, {}},
        {Operation::Clear{}, {"Red", "Work"}, {}},
        {Operation::Clear{}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinderTags::apply(c.operation, c.current), c.after)
            << c.operation.label() << " on " << ::testing::PrintToString(c.current);
}

TEST(FinderTags, PlanCountsAndWritesOnlyChangedFiles) {
    // For adding "red", the first and last files already have the tag and the middle two do not,
    // which gives the 2 changed and 2 unchanged below.
    std::vector<FileTags> files = {
        {"/a/tagged.txt", {"Red"}},
        {"/a/folder/", {"Blue"}},
        {"/a/untagged.txt", {}},
        {"/a/duplicates.txt", {"Red", "red", " Red "}},
    };
    auto plan = FinderTags::plan(files, Operation::Add{{"red"}});
    EXPECT_EQ(plan.opLabel, "add");
    // Unchanged files are kept in the plan as well, so the indexes match the input.
    ASSERT_EQ(plan.changes.size(), 4u);
    // The trailing slash of a folder path is dropped.
    EXPECT_EQ(plan.changes[1].path, "/a/folder");
    EXPECT_EQ(plan.changes[3].before, Names{"Red"});
    // The duplicates normalise away before the add, so that file does not count as changed and its
    // stored duplicates stay.
    EXPECT_EQ(plan.changedPaths(), (Names{"/a/folder", "/a/untagged.txt"}));
    EXPECT_EQ(plan.changedCount(), 2u);
    EXPECT_EQ(plan.unchangedCount(), 2u);
    EXPECT_FALSE(plan.isEmpty());
    EXPECT_EQ(plan.writes(),
              (std::vector<FileTags>{{"/a/folder", {"Blue", "red"}}, {"/a/untagged.txt", {"red"}}}));
    EXPECT_EQ(plan.logLine(), "finder tags: add changed=2 unchanged=2");

    auto clear = FinderTags::plan(files, Operation::Clear{});
    // The file with duplicates does change here, since its one remaining tag goes away. The
    // untagged file has nothing to clear.
    EXPECT_EQ(clear.changedPaths(), (Names{"/a/tagged.txt", "/a/folder", "/a/duplicates.txt"}));
    // Clearing is written as an empty list of names.
    EXPECT_EQ(clear.writes()[0].tagNames, Names{});

    auto none = FinderTags::plan({}, Operation::Remove{{"x"}});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.logLine(), "finder tags: remove changed=0 unchanged=0");
    // Empty means that no file changes, not that no file was given.
    EXPECT_TRUE(FinderTags::plan({{"/u", {}}}, Operation::Clear{}).isEmpty());
}

// Matching ignores case, but a Set is compared name by name as text, so Red to red is rewritten.
// The repeated Red is normalised away first and is no change.
TEST(FinderTags, SetInAnotherOrderOrCaseIsAChange) {
    std::vector<FileTags> files = {{"/a", {"Red", "Work"}}};
    const struct {
        Names set;
        bool changed;
    } cases[] = {
        {{"Red", "Work"}, false},
        {{"Work", "Red"}, true},
        {{"red", "Work"}, true},
        {{"Red", "Work", "Red"}, false},
    };
    for (const auto& c : cases) {
        auto plan = FinderTags::plan(files, Operation::Set{c.set});
        EXPECT_EQ(plan.changes[0].changed(), c.changed) << ::testing::PrintToString(c.set);
        // A file is written exactly when its change counts as one.
        EXPECT_EQ(plan.writes().size(), c.changed ? 1u : 0u);
    }
    // A decomposed spelling of the same names is the same text, so nothing is rewritten.
    EXPECT_TRUE(FinderTags::plan({{"/a", {"caf\u00e9"}}}, Operation::Set{{"cafe\u0301"}}).isEmpty());
}

TEST(FinderTags, CopyPlanMergesOrReplaces) {
    std::vector<FileTags> targets = {{"/t/one", {"Work", "red"}}, {"/t/two", {}}};
    // The source list is normalised to Red, Blue. The first target keeps its own "red" in place
    // and only gains Blue at the end.
    auto merge = FinderTags::copyPlan({"Red", " Blue ", "blue"}, targets, FinderTags::CopyMode::merge);
    EXPECT_EQ(merge.opLabel, "copy-merge");
    EXPECT_EQ(merge.changes[0].after, (Names{"Work", "red", "Blue"}));
    EXPECT_EQ(merge.changes[1].after, (Names{"Red", "Blue"}));

    auto replace = FinderTags::copyPlan({"Red", " Blue "}, targets, FinderTags::CopyMode::replace);
    EXPECT_EQ(replace.opLabel, "copy-replace");
    // Replacing takes over the source's spelling and order, and drops Work.
    EXPECT_EQ(replace.changes[0].after, (Names{"Red", "Blue"}));
    EXPECT_EQ(replace.logLine(), "finder tags: copy-replace changed=2 unchanged=0");
}

} // namespace
} // namespace veltrip
