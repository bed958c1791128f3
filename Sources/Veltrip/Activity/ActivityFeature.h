#pragma once

#include "VeltripCore/FileOps/FileOpReport.h"
#include "VeltripCore/History/ActivityHistory.h"
#include "VeltripCore/History/ActivityHistoryStore.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrip {

class ActivityHistoryWindowController;
class AppDelegate;

// The activity history: its store, its window, and undo, retry and reveal of what it records.
class ActivityFeature {
public:
    explicit ActivityFeature(AppDelegate& app);
    ~ActivityFeature();

    // The menu action and the showActivityHistory verb.
    void showActivityHistory();
    // Undoes a recorded transfer as far as that is still safe, as a job of its own.
    void undoActivity(const ActivityHistory::Entry& entry);
    // Runs the failed, skipped and cancelled items of a recorded transfer again, as a new transfer.
    void retryActivity(const ActivityHistory::Entry& entry);
    // Shows the items in the file manager, or their folders where the items are gone; with nothing to
    // show and `reportEmptyToHistory`, says so in the Activity History window.
    void revealPathsInFinder(const std::vector<std::string>& paths, bool reportEmptyToHistory);

    ActivityHistoryStore& activityHistoryStore() { return activityHistoryStore_; }
    // Made on first use and kept.
    ActivityHistoryWindowController& activityHistoryWindowController();

private:
    // The entry of an undo that was cut short tells what it took back.
    void recordUndoCutShort(const ActivityHistory::Entry& entry,
                            const std::vector<ActivityHistory::UndoStep>& plan,
                            const std::vector<FileOpExecutor::FileOpReport>& reports);

    AppDelegate& app_;
    ActivityHistoryStore activityHistoryStore_;
    std::unique_ptr<ActivityHistoryWindowController> activityHistoryWindowController_;
};

} // namespace veltrip
