#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/References/PathText.h"
#include "VeltripCore/Rename/BatchRenameExecutionReport.h"
#include "VeltripCore/Rename/BatchRenamePlan.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip {

class AppDelegate;
class BatchRenameWindowController;
class SingleFileRenameWindowController;

// Batch rename with its presets, and renaming a single item: the two windows and the renames they
// ask for, which run here on the main thread, one by one, with their own log lines.
class RenameFeature {
public:
    explicit RenameFeature(AppDelegate& app);
    ~RenameFeature();

    void handleBatchRename(const VTCommand& command);
    void handleSingleFileRename(const VTCommand& command);
    // Opens Batch Rename on `paths`; a name that is not UTF-8 cannot be renamed as text, so such
    // items are left out and the window's status says so (a notice when nothing is left).
    void showBatchRename(const std::vector<std::string>& paths, const std::optional<std::string>& presetID);

    // One report per operation, in order; nothing is replaced and a failed item stops no other.
    std::vector<BatchRenameExecutionReport>
    executeBatchRename(const std::vector<BatchRename::RenameOp>& operations);

    // Made on first use and kept.
    BatchRenameWindowController& batchRenameWindowController();
    SingleFileRenameWindowController& singleFileRenameWindowController();

private:
    // Logs the left-out paths; with nothing left, shows the "Nothing to rename" notice (false).
    bool leaveOutOfRename(const PathText::Split& renamable, std::string_view verb);

    AppDelegate& app_;
    std::unique_ptr<BatchRenameWindowController> batchRenameWindowController_;
    std::unique_ptr<SingleFileRenameWindowController> singleFileRenameWindowController_;
};

} // namespace veltrip
