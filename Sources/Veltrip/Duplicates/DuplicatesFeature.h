#pragma once

#include "VeltripCore/Channel/VTCommand.h"

namespace veltrip {

class AppDelegate;

// Finding duplicate files on the scan queue and cleaning them up as a file job.
class DuplicatesFeature {
public:
    explicit DuplicatesFeature(AppDelegate& app) : app_(app) {}

    void handleDuplicateScan(const VTCommand& command);

private:
    AppDelegate& app_;
};

} // namespace veltrip
