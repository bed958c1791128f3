#pragma once

#include "VeltripCore/Channel/VTCommand.h"

namespace veltrip {

class AppDelegate;

// Copying an image to the clipboard and the image tools' window and jobs.
class ImagesFeature {
public:
    explicit ImagesFeature(AppDelegate& app) : app_(app) {}

    void handleCopyImage(const VTCommand& command);
    void handleImageTools(const VTCommand& command);

private:
    AppDelegate& app_;
};

} // namespace veltrip
