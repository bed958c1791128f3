/*
 * Checks the question asked when copied or moved items already exist at the destination, from its
 * wording to the meaning of the chosen button. makeAlert builds the texts and the button list, and
 * answer turns a button index into one resolution per conflicting path. The two are tied by
 * position alone, so reordering the buttons means changing answer as well.
 */
#include "VeltripCore/FileOps/ConflictAlert.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using Choices = std::map<std::string, ConflictResolution>;

TEST(ConflictAlert, OneConflictNamesTheItemAndTheFolder) {
    // The folder is given with a trailing slash, and the title must still show its last part,
    // "Box".
    const auto alert =
        ConflictAlert::makeAlert({"/src/report.pdf"}, "/home/me/Box/", FileOpKind::copy, std::nullopt);
    EXPECT_EQ(alert.style, Alert::Style::warning);
    EXPECT_EQ(alert.messageText, "“report.pdf” already exists in “Box”");
    EXPECT_EQ(alert.informativeText, "report.pdf\n\nChoose how Copy should handle it.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Keep Both", "Replace", "Skip", "Cancel"}));
    // Return keeps both: the one answer that never overwrites or drops a file.
    EXPECT_EQ(alert.defaultButton, 0u);
    // Index 3 is Cancel, the same index for which answer returns no choices.
    EXPECT_EQ(alert.escapeButton, 3u);
}

TEST(ConflictAlert, SeveralConflictsAreCountedAndListed) {
    struct Case {
        std::vector<std::string> conflicts;
        FileOpKind kind;
        std::optional<std::string> verbOverride;
        std::string message;
        std::string informative;
    };
    // An empty list still gives a well-formed text: the block of names is empty, so the message
    // starts with the two line breaks that follow it. An override replaces the verb taken from the
    // operation, so a copy can be shown as "Extract". Nine conflicts pass the limit of eight
    // names, which leaves eight lines and "1 more".
    const std::vector<Case> cases = {
        {{"/a/x", "/a/y", "/b/z"},
         FileOpKind::move,
         std::nullopt,
         "3 items already exist in “Dest”",
         "x\ny\nz\n\nChoose how Move should handle them."},
        {{},
         FileOpKind::copy,
         std::nullopt,
         "0 items already exist in “Dest”",
         "\n\nChoose how Copy should handle them."},
        {{"/a/x", "/a/y"},
         FileOpKind::copy,
         "Extract",
         "2 items already exist in “Dest”",
         "x\ny\n\nChoose how Extract should handle them."},
        {{"/a/1", "/a/2", "/a/3", "/a/4", "/a/5", "/a/6", "/a/7", "/a/8", "/a/9"},
         FileOpKind::copy,
         std::nullopt,
         "9 items already exist in “Dest”",
         "1\n2\n3\n4\n5\n6\n7\n8\n… and 1 more\n\nChoose how Copy should handle them."},
    };
    for (const auto& c : cases) {
        const auto alert = ConflictAlert::makeAlert(c.conflicts, "/x/Dest", c.kind, c.verbOverride);
        EXPECT_EQ(alert.messageText, c.message);
        EXPECT_EQ(alert.informativeText, c.informative);
    }
}

// A list exactly as long as the limit is shown whole; the summary line appears from one name
// beyond it. Four names with a limit of 2 show two and count the other two.
TEST(ConflictAlert, NamesListSummarisesBeyondItsLimit) {
    EXPECT_EQ(ConflictAlert::namesList({}, 8), "");
    EXPECT_EQ(ConflictAlert::namesList({"a", "b"}, 2), "a\nb");
    EXPECT_EQ(ConflictAlert::namesList({"a", "b", "c", "d"}, 2), "a\nb\n… and 2 more");
}

TEST(ConflictAlert, EachButtonAnswersEveryPathPassedIn) {
    std::vector<std::string> conflicts;
    // Ten paths are more than the eight names the alert lists, so this also shows that items
    // hidden behind the summary line receive an answer.
    for (int i = 0; i < 10; ++i)
        conflicts.push_back("/src/" + std::to_string(i));
    conflicts.push_back("/other/0"); // the same name from another folder is answered by its own path

    const std::vector<std::pair<std::size_t, ConflictResolution>> buttons = {
        {0, ConflictResolution::keepBoth}, {1, ConflictResolution::replace}, {2, ConflictResolution::skip}};
    for (const auto& [button, resolution] : buttons) {
        const auto answer = ConflictAlert::answer(conflicts, button);
        ASSERT_TRUE(answer);
        // Eleven paths must give eleven answers; keys made from names alone would merge the two
        // items called "0" and leave ten.
        EXPECT_EQ(answer->size(), conflicts.size());
        for (const auto& path : conflicts)
            EXPECT_EQ(answer->at(path), resolution) << path;
    }
    // Cancel and a dialog closed without a button both give no value, which differs from a map
    // with no entries.
    EXPECT_EQ(ConflictAlert::answer(conflicts, 3), std::nullopt);
    EXPECT_EQ(ConflictAlert::answer(conflicts, std::nullopt), std::nullopt);
}

} // namespace
} // namespace veltrip
