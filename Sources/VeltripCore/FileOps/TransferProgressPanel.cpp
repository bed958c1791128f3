/*
 * Works out a transfer panel's texts, symbol, fraction and Cancel state from a job's kind and
 * progress. begun makes the first State, updated turns the last State and a snapshot into the
 * next, and cancelClicked marks a State in between. Nothing is kept here between calls, so the
 * caller must pass each returned State back in, or the cancel flags are lost. Fields that a phase
 * does not set carry over.
 */
#include "VeltripCore/FileOps/TransferProgressPanel.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace veltrip::TransferProgressPanel {

namespace {

using Phase = FileOpExecutor::Progress::Phase;

// The panel's words for a job's kind word; any other kind is a "Transfer".
struct KindWords {
    std::string_view kind;
    std::string_view verb;
    std::string_view symbol;
};

// The size is written out, so a new row needs the 7 raised with it. The views point at literals,
// which keeps the ones handed out by displayVerb and symbolName valid after the call.
constexpr std::array<KindWords, 7> kindWords{{
    {"move", "Move", "arrow.right"},
    {"moveHere", "Move", "arrow.right"},
    {"copy", "Copy", "doc.on.doc"},
    {"copyHere", "Copy", "doc.on.doc"},
    {"trash", "Trash", "trash"},
    {"delete", "Delete", "trash.slash"},
    {"compress", "Compress", "archivebox"},
}};

// Null for a kind without a row; both callers then use their own fallback.
const KindWords* kindRow(std::string_view kind) {
    const auto row = std::find_if(kindWords.begin(), kindWords.end(),
                                  [kind](const KindWords& each) { return each.kind == kind; });
    return row == kindWords.end() ? nullptr : &*row;
}

std::string inProgressTitle(std::string_view kind) {
    return fmt::format("{} in progress", displayVerb(kind));
}

} // namespace

std::string_view displayVerb(std::string_view kind) {
    const KindWords* row = kindRow(kind);
    return row ? row->verb : "Transfer";
}

std::string_view symbolName(std::string_view kind) {
    const KindWords* row = kindRow(kind);
    return row ? row->symbol : "arrow.left.arrow.right";
}

std::string itemCount(const FileOpExecutor::Progress& progress) {
    // The total alone picks the noun, so one done of five reads "1 of 5 items".
    return fmt::format("{} of {} {}", progress.completedItems, progress.totalItems,
                       progress.totalItems == 1 ? "item" : "items");
}

std::string detailText(const FileOpExecutor::Progress& progress) {
    std::string text = progress.totalItems < 1 ? std::string("No transferable items") : itemCount(progress);
    if (progress.currentSource)
        text += " - " + ReferenceFormat::name(*progress.currentSource);
    return text;
}

std::string byteText(const FileOpExecutor::Progress& progress) {
    // Also guards the dereferences below, as either count may be unset.
    if (!progress.completedBytes || !progress.totalBytes || *progress.totalBytes < 1)
        return {};
    return ReferenceFormat::humanBytes(*progress.completedBytes) + " of " +
           ReferenceFormat::humanBytes(*progress.totalBytes);
}

std::string completedText(const FileOpExecutor::Progress& progress, std::string_view whenNoItems) {
    if (progress.totalItems < 1)
        return std::string(whenNoItems);
    return itemCount(progress) + " completed";
}

State begun(std::string_view kind) {
    State state;
    state.symbolName = std::string(symbolName(kind));
    state.title = inProgressTitle(kind);
    state.detail = "Preparing…";
    return state;
}

State updated(State state, std::string_view kind, const FileOpExecutor::Progress& progress) {
    switch (progress.phase) {
    case Phase::preparing:
        state.title = inProgressTitle(kind);
        state.detail = "Preparing…";
        // A State carried over may still hold figures from an earlier snapshot.
        state.byteText.clear();
        state.fraction = 0;
        break;
    case Phase::running:
        // After a Cancel click the panel keeps saying so until the job confirms it
        // is stopping.
        if (!state.cancelRequested) {
            state.title = inProgressTitle(kind);
            state.detail = detailText(progress);
        }
        // Bytes and fraction keep moving after a Cancel click; only the words are held.
        state.byteText = byteText(progress);
        state.fraction = progress.fractionDone();
        break;
    case Phase::cancelling:
        state.title = "Cancelling " + Text::lowercased(displayVerb(kind));
        state.detail = completedText(progress, "Waiting for the current item to finish");
        state.byteText = byteText(progress);
        state.fraction = progress.fractionDone();
        // Set here too, so the button is off even if the phase arrives without cancelClicked
        // having run.
        state.cancelEnabled = false;
        break;
    case Phase::finished:
        // The title stays as the last State had it.
        state.detail = completedText(progress, "No transferable items");
        state.byteText = byteText(progress);
        state.fraction = progress.fractionDone();
        break;
    }
    return state;
}

State cancelClicked(State state) {
    // This flag is what stops the next running snapshot from overwriting the two texts below.
    // Nothing in updated clears it; a fresh State from begun does.
    state.cancelRequested = true;
    state.cancelEnabled = false;
    state.title = "Cancelling…";
    state.detail = "Waiting for a safe stopping point";
    return state;
}

} // namespace veltrip::TransferProgressPanel
