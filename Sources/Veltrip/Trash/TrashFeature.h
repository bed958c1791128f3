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
    // Moves the paths to the Trash on the file queue, recorded in the activity history with an Undo
    // that puts them back.
    void moveToTrash(const std::vector<std::string>& paths);

private:
    bool confirmPermanentDelete(const std::vector<std::string>& paths);
    void presentDeleteRefused(const std::string& path);
    void runTrashJob(const std::vector<std::string>& paths);

    AppDelegate& app_;
};

} // namespace veltrip
