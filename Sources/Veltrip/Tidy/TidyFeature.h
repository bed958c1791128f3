#pragma once

#include "VeltripCore/Channel/VTCommand.h"

namespace veltrip {

class AppDelegate;

// Tidying a folder into subfolders as a file job.
class TidyFeature {
public:
    explicit TidyFeature(AppDelegate& app) : app_(app) {}

    void handleTidyFolder(const VTCommand& command);

private:
    AppDelegate& app_;
};

} // namespace veltrip
