#pragma once

#include "VeltripCore/FileOps/FileOpProgress.h"

#include <string>
#include <string_view>

// What the transfer progress panel shows, as pure functions of the job's kind
// word and its progress snapshots. The panel only renders a `State`.
namespace veltrip::TransferProgressPanel {

// "Move", "Copy", "Trash", "Delete", "Compress", else "Transfer".
std::string_view displayVerb(std::string_view kind);
// The symbol of the job's kind.
std::string_view symbolName(std::string_view kind);

// "0 of 1 item", "2 of 5 items".
std::string itemCount(const FileOpExecutor::Progress& progress);
// The item count (or "No transferable items") and the name of the item under
// way.
std::string detailText(const FileOpExecutor::Progress& progress);
// "1.5 MB of 3 MB"; empty unless both byte counts are known and the total is at
// least 1.
std::string byteText(const FileOpExecutor::Progress& progress);
// "2 of 5 items completed"; `whenNoItems` when the snapshot has no items.
std::string completedText(const FileOpExecutor::Progress& progress, std::string_view whenNoItems);

struct State {
    std::string symbolName;
    std::string title;
    std::string detail;
    std::string byteText;
    double fraction = 0;
    bool cancelEnabled = true;
    // From a Cancel click until the next job begins.
    bool cancelRequested = false;

    bool operator==(const State&) const = default;
};

// A new job of this kind, nothing transferred yet.
State begun(std::string_view kind);
// One snapshot of the job, by its phase.
State updated(State state, std::string_view kind, const FileOpExecutor::Progress& progress);
// The user clicked Cancel; the job stops at its next safe point.
State cancelClicked(State state);

} // namespace veltrip::TransferProgressPanel
