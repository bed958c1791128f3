#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/FileOps/FileOpExecutor.h"

#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;

// Moving to the Trash, deleting immediately after a confirmation, and copying to the Desktop.
class TrashFeature {
public:
    explicit TrashFeature(AppDelegate& app) : app_(app) {}

    void handleMoveToTrash(const VTCommand& command);
    void handleDeleteImmediately(const VTCommand& command);
    void handleCopyToDesktop(const VTCommand& command);

private:
    using RemovalBatch = std::vector<FileOpExecutor::FileOpReport> (*)(
        const std::vector<std::string>&, const FileOpExecutor::FileOps&, const FileOpExecutor::ShouldCancel&,
        const FileOpExecutor::ProgressListener&);

    bool confirmPermanentDelete(const std::vector<std::string>& paths);
    void presentDeleteRefused(const std::string& path);
    void scheduleRemovalJob(const std::string& kind, const std::vector<std::string>& paths,
                            RemovalBatch batch);

    AppDelegate& app_;
};

} // namespace veltrip
