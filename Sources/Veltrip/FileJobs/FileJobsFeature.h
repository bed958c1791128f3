#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/FileOps/FileOpCancellationToken.h"
#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripCore/FileOps/FileOpKind.h"
#include "VeltripCore/Foundation/Date.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;

// Moves and copies into a chosen folder, and what every file job shares at quit: the tokens of
// the jobs under way and whether a quit is stopping them.
class FileJobsFeature {
public:
    explicit FileJobsFeature(AppDelegate& app) : app_(app) {}

    // The moveToFavorite and copyToFavorite verbs.
    void handleFileOp(const VTCommand& command, FileOpKind kind);
    // The same checks and lines for a caller inside the app (retry, copy to the Desktop); without a
    // destination the user is asked for one.
    void moveOrCopy(FileOpKind kind, const std::vector<std::string>& sources,
                    const std::optional<std::string>& destination);
    // On the file-operation queue: a move or copy after it was accepted; without `startedAt` the
    // job's start is the moment its progress panel opened. `createdFolders` were made for the job:
    // its undo removes them when they are empty. The reports, for what a caller does next.
    std::vector<FileOpExecutor::FileOpReport>
    runTransferJob(FileOpKind kind, const std::string& kindWord, const std::vector<std::string>& sources,
                   const std::string& destination, std::optional<Date> startedAt,
                   const std::vector<std::string>& createdFolders = {});
    std::optional<std::string> chooseDestinationFolder(FileOpKind kind);

    // Runs `work` on the main thread once every file job queued so far has ended.
    void afterFileJobs(std::function<void()> work);
    // Every file job's token, so that a quit can stop the job between items.
    void trackFileJobToken(const std::shared_ptr<FileOpCancellationToken>& token);
    // Quit: asks first while a file job runs or waits, then stops it between items.
    void terminate();
    // Quit on a signal: nothing is asked; the running job stops as its Cancel stops it (a question
    // it waits on is answered Cancel), then the app quits.
    void stopForSignal();
    // Schedules, as the first file job, the settling of the records that jobs cut short left behind:
    // their history entries, their temporary items removed, one line each; then `then` on the main
    // thread.
    // The menu commands the recovered jobs came from: they had started, and are not run again.
    using AfterRecovery = std::function<void(AppDelegate& app, const std::set<std::string>& startedCommands)>;
    void recoverInterruptedJobs(AfterRecovery then = {});

private:
    AppDelegate& app_;
    // The file jobs that have started and not yet ended, for a quit to stop.
    std::vector<std::weak_ptr<FileOpCancellationToken>> fileJobTokens_;
    // A confirmed quit waits for the file jobs: each job starting from now on is cancelled at once.
    bool quitting_ = false;
};

} // namespace veltrip
