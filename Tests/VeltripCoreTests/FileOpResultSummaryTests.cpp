/*
 * Checks how a batch of per-item outcomes and a kind word become the title, detail line and symbol
 * of a FileOpResultSummary. Small helpers build report lists, the summary is constructed from a
 * kind and such a list, and its public fields are compared with literal text. The tests share no
 * state and touch no files, so they can run in any order. Since the wording is compared exactly, a
 * change to a phrase, separator or plural has to be made here too.
 */
#include "VeltripCore/FileOps/FileOpResultSummary.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using Outcome = FileOpExecutor::FileOpReport::Outcome;
using Symbol = FileOpResultSummary::Symbol;

// Both paths are fixed because the expected texts depend only on the outcome and the error.
// Leaving the error out gives nullopt, which the summary must treat like a blank text.
FileOpExecutor::FileOpReport report(Outcome outcome, std::optional<std::string> error = std::nullopt) {
    return {"/s/item", "/d/item", outcome, std::move(error)};
}

// Items built here carry no error text, so a failure among them shows up in the counts alone.
std::vector<FileOpExecutor::FileOpReport> reports(std::initializer_list<Outcome> outcomes) {
    std::vector<FileOpExecutor::FileOpReport> list;
    for (Outcome outcome : outcomes)
        list.push_back(report(outcome));
    return list;
}

TEST(FileOpResultSummary, TitleDetailAndSymbolForEachKindOfEnding) {
    struct Case {
        const char* kind;
        std::vector<FileOpExecutor::FileOpReport> reports;
        const char* title;
        const char* detail;
        Symbol symbol;
    };
    // The rows pin an order of precedence. One failure makes the ending a warning, even beside
    // cancelled items; without failures, a cancellation reads "stopped" if something completed and
    // "cancelled" if nothing did; then come success and no change. In the detail the completed
    // count stays even at zero, while the other counts vanish at zero. The leading error is the
    // first failed one that is not blank: in the copyHere row nullopt and " \n\t" are passed over,
    // "Disk full" is trimmed and used, and "later" is ignored.
    const Case cases[] = {
        {"copy", reports({Outcome::completed, Outcome::completed, Outcome::completed, Outcome::skippedNoOp}),
         "Copy complete", "3 completed | 1 skipped", Symbol::success},
        {"move", reports({Outcome::completed, Outcome::completed, Outcome::cancelled}), "Move stopped",
         "2 completed | 1 cancelled", Symbol::cancelled},
        {"moveHere", reports({Outcome::cancelled, Outcome::cancelled}), "Move cancelled",
         "0 completed | 2 cancelled", Symbol::cancelled},
        {"trash",
         {report(Outcome::completed), report(Outcome::failed, "Permission denied\n")},
         "Trash completed with 1 failure",
         "Permission denied - 1 completed | 1 failed",
         Symbol::warning},
        {"delete",
         {report(Outcome::failed, "a\nb"), report(Outcome::failed, "c")},
         "Delete completed with 2 failures",
         "a b - 0 completed | 2 failed",
         Symbol::warning},
        {"copyHere",
         {report(Outcome::failed), report(Outcome::failed, " \n\t"),
          report(Outcome::failed, "\n Disk full \n"), report(Outcome::failed, "later")},
         "Copy completed with 4 failures",
         "Disk full - 0 completed | 4 failed",
         Symbol::warning},
        {"compress",
         {report(Outcome::failed, "  "), report(Outcome::cancelled)},
         "Compress completed with 1 failure",
         "0 completed | 1 cancelled | 1 failed",
         Symbol::warning},
        {"extract",
         {report(Outcome::cancelled), report(Outcome::failed, "No space")},
         "Extract completed with 1 failure",
         "No space - 0 completed | 1 cancelled | 1 failed",
         Symbol::warning},
        {"move",
         reports({Outcome::skippedSelf, Outcome::missingSource, Outcome::skippedByUser,
                  Outcome::rejectedIntoSelf}),
         "Move completed with no changes", "0 completed | 4 skipped", Symbol::noChange},
        {"copy", {}, "Copy completed with no changes", "0 completed", Symbol::noChange},
        {"undo", reports({Outcome::completed}), "Undo complete", "1 completed", Symbol::success},
        // An undo's notice names what it undid.
        {"undoTrash", reports({Outcome::completed}), "Undo of the Trash complete", "1 completed",
         Symbol::success},
        {"undoMove", reports({Outcome::completed, Outcome::failed}),
         "Undo of the move completed with 1 failure", "1 completed | 1 failed", Symbol::warning},
        {"undoCopy", reports({Outcome::cancelled}), "Undo of the copy cancelled", "0 completed | 1 cancelled",
         Symbol::cancelled},
        {"", {}, "Operation completed with no changes", "0 completed", Symbol::noChange},
        {"Move", reports({Outcome::completed}), "Operation complete", "1 completed", Symbol::success},
        {"copy",
         reports({Outcome::completed, Outcome::skippedByUser, Outcome::cancelled, Outcome::failed,
                  Outcome::skippedNoOp}),
         "Copy completed with 1 failure", "1 completed | 2 skipped | 1 cancelled | 1 failed",
         Symbol::warning},
    };
    for (const auto& c : cases) {
        const FileOpResultSummary summary(c.kind, c.reports);
        // The kind is streamed so that a failure points to its row, but "copy" and "move" occur in
        // several rows, so compare the printed texts as well.
        EXPECT_EQ(summary.title, c.title) << c.kind;
        EXPECT_EQ(summary.detail, c.detail) << c.kind;
        EXPECT_EQ(summary.symbol, c.symbol) << c.kind;
    }
}

TEST(FileOpResultSummary, TheVerbOfEachKindWord) {
    // Kind words match exactly, including case: "trash" gives "Trash", while "Trash" falls back to
    // "Operation" just as the unknown "tidy" does.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"move", "Move"},   {"moveHere", "Move"},  {"copy", "Copy"},         {"copyHere", "Copy"},
        {"trash", "Trash"}, {"delete", "Delete"},  {"compress", "Compress"}, {"extract", "Extract"},
        {"undo", "Undo"},   {"tidy", "Operation"}, {"Trash", "Operation"},
    };
    // A single completed item gives the plain " complete" ending, so only the verb varies between
    // rows.
    for (const auto& [kind, verb] : rows)
        EXPECT_EQ(FileOpResultSummary(kind, reports({Outcome::completed})).title, verb + " complete") << kind;
}

TEST(FileOpResultSummary, OnlyAFailedItemsErrorLeadsTheDetail) {
    // An error text on an item that did not fail is not a failure to report.
    std::vector<FileOpExecutor::FileOpReport> list = {report(Outcome::cancelled, "stale"),
                                                      report(Outcome::failed)};
    // The failed item has no text of its own, so the detail starts directly with the counts
    // instead of borrowing "stale" from the cancelled item.
    EXPECT_EQ(FileOpResultSummary("copy", list).detail, "0 completed | 1 cancelled | 1 failed");
}

} // namespace
} // namespace veltrip
