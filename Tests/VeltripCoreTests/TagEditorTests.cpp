/*
 * Tests the logic behind a tag editor: turning a mode and typed text into a tag operation,
 * summarising the tags of the selected files, and wording what an operation would change. Typed
 * text goes through TagEditor::operation, and the status line is built from a plan that FinderTags
 * computes for files and an operation. Tag names are compared ignoring case throughout, and the
 * spelling met first is the one shown.
 */
#include "VeltripCore/Tags/TagEditor.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using Names = std::vector<std::string>;
using FinderTags::FileTags;
using FinderTags::Operation;
using TagEditor::Mode;

TEST(TagEditor, Modes) {
    // The order matches the raw values 0 to 3 checked below.
    EXPECT_EQ(TagEditor::allModes, (std::array{Mode::add, Mode::set, Mode::remove, Mode::clear}));
    const struct {
        long long raw;
        std::optional<Mode> mode;
        std::string_view label;
    } cases[] = {
        {0, Mode::add, "Add"},     {1, Mode::set, "Set"}, {2, Mode::remove, "Remove"},
        {3, Mode::clear, "Clear"}, {4, std::nullopt, ""}, {-1, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // 4 and -1 lie just outside the range and must give nullopt rather than a nearby mode.
        // Their empty labels in the table are not compared.
        EXPECT_EQ(TagEditor::modeFromRaw(c.raw), c.mode) << c.raw;
        if (c.mode) {
            EXPECT_EQ(TagEditor::label(*c.mode), c.label);
            // Clear is the one mode that needs no typed names.
            EXPECT_EQ(TagEditor::usesText(*c.mode), *c.mode != Mode::clear);
        }
    }
}

TEST(TagEditor, OperationForEachMode) {
    // Names are split at commas and trimmed, and "red" is dropped as a repeat of "Red".
    EXPECT_EQ(TagEditor::operation(Mode::add, "Red, red ,Work"), Operation(Operation::Add{{"Red", "Work"}}));
    // A newline separates names too, and the typed order is kept, not sorted.
    EXPECT_EQ(TagEditor::operation(Mode::set, "b\na"), Operation(Operation::Set{{"b", "a"}}));
    // Empty text gives an empty list of names, not a list holding one empty name.
    EXPECT_EQ(TagEditor::operation(Mode::remove, ""), Operation(Operation::Remove{{}}));
    EXPECT_EQ(TagEditor::operation(Mode::clear, "Red"), Operation(Operation::Clear{}));
}

TEST(TagEditor, SelectionSummary) {
    const struct {
        std::vector<FileTags> files;
        Names common;
        Names partial;
        std::string description;
    } cases[] = {
        {{}, {}, {}, "No files selected."},
        {{{"/a", {}}, {"/b", {" "}}}, {}, {}, "No tags on the selection."},
        {{{"/a", {"Red"}}, {"/b", {"red", "Blue"}}}, {"Red"}, {"Blue"}, "Current tags: Red, Blue (some)"},
        {{{"/a", {}}, {"/b", {"Red", "Work"}}}, {}, {"Red", "Work"}, "Current tags: Red (some), Work (some)"},
        {{{"/a", {"Red", "Work"}}}, {"Red", "Work"}, {}, "Current tags: Red, Work"},
        // A tag listed twice on one file still counts that file once.
        {{{"/a", {"Red", "RED"}}, {"/b", {"Work"}}},
         {},
         {"Red", "Work"},
         "Current tags: Red (some), Work (some)"},
        {{{"/a", {"Red", "Work"}}, {"/b", {"Work", "Red"}}, {"/c", {"work"}}},
         {"Work"},
         {"Red"},
         "Current tags: Work, Red (some)"},
    };
    for (const auto& c : cases) {
        // A tag is common when every file has it and partial when just some do. In the last row
        // Work is on 3 of 3 files, counting "work", and Red on 2 of 3. In the row with "Red" and
        // "RED", counting tags instead of files would give 2 for 2 files and make Red common by
        // mistake.
        auto selection = TagEditor::selection(c.files);
        // Files without tags count as well; otherwise a tag on one of two files could pass as
        // common.
        EXPECT_EQ(selection.fileCount, c.files.size());
        EXPECT_EQ(selection.common, c.common) << c.description;
        EXPECT_EQ(selection.partial, c.partial) << c.description;
        EXPECT_EQ(selection.description(), c.description);
    }
}

TEST(TagEditor, StatusLine) {
    auto line = [](std::vector<FileTags> files, Operation operation) {
        // Goes through a real plan, so the numbers below also depend on how the plan decides that
        // a file changes.
        return TagEditor::statusLine(FinderTags::plan(files, operation));
    };
    EXPECT_EQ(line({}, Operation::Add{{"x"}}), "No files selected.");
    EXPECT_EQ(line({{"/a", {}}}, Operation::Add{{"x"}}), "1 of 1 file will change.");
    // /b already has "x", so 2 of the 3 files change.
    EXPECT_EQ(line({{"/a", {}}, {"/b", {"x"}}, {"/c", {}}}, Operation::Add{{"x"}}),
              "2 of 3 files will change.");
    EXPECT_EQ(line({{"/a", {}}, {"/b", {"x"}}}, Operation::Clear{}), "1 of 2 files will change.");
    EXPECT_EQ(line({{"/a", {}}}, Operation::Clear{}), "No changes - clear leaves every file as-is.");
    // "X" counts as present because of "x", and the file's own spelling stays. With no change the
    // line names the operation instead of saying "0 of 1".
    EXPECT_EQ(line({{"/a", {"x"}}}, Operation::Add{{"X"}}), "No changes - add leaves every file as-is.");
}

} // namespace
} // namespace veltrip
