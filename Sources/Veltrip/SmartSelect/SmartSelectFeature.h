#pragma once

#include "VeltripCore/Channel/VTCommand.h"

namespace veltrip {

class AppDelegate;

// Selecting the items of a folder that match a rule.
class SmartSelectFeature {
public:
    explicit SmartSelectFeature(AppDelegate& app) : app_(app) {}

    void handleSmartSelect(const VTCommand& command);

private:
    AppDelegate& app_;
};

} // namespace veltrip
