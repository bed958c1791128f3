#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/CompareSync/CompareSyncEntry.h"
#include "VeltripCore/CompareSync/CompareSyncPlan.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;
class CompareSyncWindowController;

// Comparing two folders and syncing them, with the sync presets: the command, the Compare Folders
// window and the sync job.
class CompareSyncFeature {
public:
    explicit CompareSyncFeature(AppDelegate& app);
    ~CompareSyncFeature();

    // Opens the window on a preset, or on the folders of the selection; never ignored.
    void handleCompareSync(const VTCommand& command);

    // Made on first use and kept.
    CompareSyncWindowController& compareSyncWindowController();

    // Main thread; modal. None when the user cancelled.
    std::optional<std::string> chooseCompareFolder(const std::string& prompt);
    // The folder's direct children; any thread.
    static std::vector<CompareSync::Entry> compareEntries(const std::string& folder);
    // Queues the sync of the plan's new and changed items; none when queued, else why not.
    std::optional<std::string> executeCompareSync(const CompareSync::Plan& plan);

private:
    AppDelegate& app_;
    std::unique_ptr<CompareSyncWindowController> compareSyncWindowController_;
};

} // namespace veltrip
