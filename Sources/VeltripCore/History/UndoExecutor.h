#pragma once

#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripCore/History/ActivityHistory.h"

#include <vector>

// Carries out an undo plan over `FileOps`, one step after another, each checked against the disk
// again when its turn comes: the plan may be older than what is there now.
namespace veltrip::UndoExecutor {

// One report per step, in plan order; the steps not reached after a cancel come back cancelled.
// `progress` hears a running snapshot before the first step and after each, and a finished one.
std::vector<FileOpExecutor::FileOpReport> run(const std::vector<ActivityHistory::UndoStep>& plan,
                                              const FileOpExecutor::FileOps& ops,
                                              const FileOpExecutor::ShouldCancel& shouldCancel,
                                              const FileOpExecutor::ProgressListener& progress);

FileOpExecutor::FileOpReport performStep(const ActivityHistory::UndoStep& step,
                                         const FileOpExecutor::FileOps& ops);

// Takes back what the job added besides its items, once the steps have run: links the job pointed
// anew lead again where they led from their old places, and each folder the job made goes again
// when it is empty now (a folder that holds anything stays). One log line per change.
void afterSteps(const ActivityHistory::Entry& entry,
                const std::vector<FileOpExecutor::FileOpReport>& reports);

} // namespace veltrip::UndoExecutor
