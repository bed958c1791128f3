/*
 * Boils the reports of a job down to a notice: a title, a symbol and a detail line. The
 * constructor counts the outcomes, lets the gravest one present choose title and symbol, then
 * joins the counts into the detail and puts the first usable error text in front.
 */
#include "VeltripCore/FileOps/FileOpResultSummary.h"

#include "VeltripCore/Foundation/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

namespace veltrip {

namespace {

using Outcome = FileOpExecutor::FileOpReport::Outcome;

// The notice's verb for a job's kind word; any other kind is an "Operation".
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> displayVerbs{{
    {"move", "Move"},
    {"moveHere", "Move"},
    {"copy", "Copy"},
    {"copyHere", "Copy"},
    {"trash", "Trash"},
    {"delete", "Delete"},
    {"compress", "Compress"},
    {"extract", "Extract"},
    {"undo", "Undo"},
    {"undoMove", "Undo of the move"},
    {"undoCopy", "Undo of the copy"},
    {"undoTrash", "Undo of the Trash"},
}};

std::string_view displayVerb(std::string_view kind) {
    const auto row = std::find_if(displayVerbs.begin(), displayVerbs.end(),
                                  [kind](const auto& each) { return each.first == kind; });
    // Either result views a string literal, so it stays valid after the call.
    return row == displayVerbs.end() ? "Operation" : row->second;
}

std::string itemCount(int count, std::string_view noun) {
    return fmt::format("{} {}", count, noun);
}

int countOf(const std::vector<FileOpExecutor::FileOpReport>& reports, Outcome outcome) {
    return static_cast<int>(std::count_if(
        reports.begin(), reports.end(), [outcome](const auto& report) { return report.outcome == outcome; }));
}

// The first failure's error made fit for a one-line notice; none when every failure came without words.
std::optional<std::string> firstFailureText(const std::vector<FileOpExecutor::FileOpReport>& reports) {
    for (const auto& report : reports) {
        // A failure without an error is passed over, as is one whose text trims to nothing below,
        // so a later failure can still supply the words.
        if (report.outcome != Outcome::failed || !report.error)
            continue;
        std::string oneLine = *report.error;
        std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
        std::string cleaned = Text::trimmed(oneLine);
        if (!cleaned.empty())
            return cleaned;
    }
    return std::nullopt;
}

} // namespace

FileOpResultSummary::FileOpResultSummary(std::string_view kind,
                                         const std::vector<FileOpExecutor::FileOpReport>& reports) {
    const int completed = countOf(reports, Outcome::completed);
    const int failed = countOf(reports, Outcome::failed);
    const int cancelled = countOf(reports, Outcome::cancelled);
    // Whatever is left counts as skipped, including missing sources and those rejected as into
    // themselves: 5 reports with 2 completed, 1 failed and none cancelled leave 2.
    const int skipped = static_cast<int>(reports.size()) - completed - failed - cancelled;
    const std::string_view verb = displayVerb(kind);

    // The order of these tests is the ranking: 9 completed copies and 1 failed give a warning,
    // "Copy completed with 1 failure".
    if (failed > 0) {
        title = fmt::format("{} completed with {}", verb,
                            itemCount(failed, failed == 1 ? "failure" : "failures"));
        symbol = Symbol::warning;
    } else if (cancelled > 0) {
        // "Stopped" tells that some items were done before the cancel, "cancelled" that none were.
        title = fmt::format("{} {}", verb, completed > 0 ? "stopped" : "cancelled");
        symbol = Symbol::cancelled;
    } else if (completed > 0) {
        title = fmt::format("{} complete", verb);
        symbol = Symbol::success;
    } else {
        title = fmt::format("{} completed with no changes", verb);
        symbol = Symbol::noChange;
    }

    // The completed count is listed even at zero, so the detail is never empty: "0 completed | 2
    // skipped".
    std::vector<std::string> counts = {itemCount(completed, "completed")};
    if (skipped > 0)
        counts.push_back(itemCount(skipped, "skipped"));
    if (cancelled > 0)
        counts.push_back(itemCount(cancelled, "cancelled"));
    if (failed > 0)
        counts.push_back(itemCount(failed, "failed"));
    detail = fmt::format("{}", fmt::join(counts, " | "));
    if (failed > 0) {
        // With an error text of "Disk full" the detail reads "Disk full - 3 completed | 1 failed";
        // without one the counts stand alone.
        if (auto text = firstFailureText(reports))
            detail = *text + " - " + detail;
    }
}

} // namespace veltrip
