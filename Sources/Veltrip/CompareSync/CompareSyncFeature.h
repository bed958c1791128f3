#pragma once

#include "VeltripCore/Channel/VTCommand.h"

namespace veltrip {

class AppDelegate;

// Comparing two folders and syncing them, with the sync presets.
class CompareSyncFeature {
public:
    explicit CompareSyncFeature(AppDelegate& app) : app_(app) {}

    void handleCompareSync(const VTCommand& command);

private:
    AppDelegate& app_;
};

} // namespace veltrip
