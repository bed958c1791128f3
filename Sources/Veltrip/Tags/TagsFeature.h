#pragma once

#include "VeltripCore/Channel/VTCommand.h"

namespace veltrip {

class AppDelegate;

// Editing the tags of the selected items.
class TagsFeature {
public:
    explicit TagsFeature(AppDelegate& app) : app_(app) {}

    void handleEditTags(const VTCommand& command);

private:
    AppDelegate& app_;
};

} // namespace veltrip
