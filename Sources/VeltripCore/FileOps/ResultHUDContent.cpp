/*
 * Builds what the result HUD shows after a job: texts and symbol come from a `FileOpResultSummary`
 * of the reports, and a receipt can add to the detail or turn the look into a warning.
 */
#include "VeltripCore/FileOps/ResultHUDContent.h"

#include "VeltripCore/FileOps/FileOpResultSummary.h"
#include "VeltripCore/FileOps/ResultHUDTiming.h"

namespace veltrip {

std::optional<ResultHUDContent>
ResultHUDContent::forJob(std::string_view kind, const std::vector<FileOpExecutor::FileOpReport>& reports,
                         const std::optional<std::string>& receipt, bool receiptIsWarning, bool hasUndo) {
    // A job without reports gets no HUD, even when there is a receipt.
    if (reports.empty())
        return std::nullopt;
    const FileOpResultSummary summary(kind, reports);
    ResultHUDContent content;
    content.title = summary.title;
    content.detail = receipt ? summary.detail + " - " + *receipt : summary.detail;
    // A receipt warning outranks the summary's symbol, so even a fully successful job shows the
    // yellow triangle.
    if (receiptIsWarning) {
        content.symbolName = "exclamationmark.triangle.fill";
        content.tint = HUDTint::systemYellow;
    } else {
        switch (summary.symbol) {
        case FileOpResultSummary::Symbol::success:
            content.symbolName = "checkmark.circle.fill";
            content.tint = HUDTint::systemGreen;
            break;
        case FileOpResultSummary::Symbol::warning:
            content.symbolName = "exclamationmark.triangle.fill";
            content.tint = HUDTint::systemYellow;
            break;
        case FileOpResultSummary::Symbol::cancelled:
            content.symbolName = "xmark.circle.fill";
            content.tint = HUDTint::secondaryLabel;
            break;
        case FileOpResultSummary::Symbol::noChange:
            content.symbolName = "minus.circle.fill";
            content.tint = HUDTint::secondaryLabel;
            break;
        }
    }
    // Worked out last, because it depends on the final texts, including the receipt, and on
    // whether undo is offered.
    content.dismissDelay = ResultHUDTiming::dismissDelay(content.title, content.detail, hasUndo);
    return content;
}

} // namespace veltrip
