#pragma once

#include "VeltripCore/Channel/VTCommand.h"

namespace veltrip {

class AppDelegate;

// Batch rename with its presets, and renaming a single item.
class RenameFeature {
public:
    explicit RenameFeature(AppDelegate& app) : app_(app) {}

    void handleBatchRename(const VTCommand& command);
    void handleSingleFileRename(const VTCommand& command);

private:
    AppDelegate& app_;
};

} // namespace veltrip
