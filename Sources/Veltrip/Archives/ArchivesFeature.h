#pragma once

#include "VeltripCore/Channel/VTCommand.h"

namespace veltrip {

class AppDelegate;

// Compressing into and extracting from archives, their windows and jobs.
class ArchivesFeature {
public:
    explicit ArchivesFeature(AppDelegate& app) : app_(app) {}

    void handleArchiveCompress(const VTCommand& command);
    void handleArchiveExtract(const VTCommand& command);

private:
    AppDelegate& app_;
};

} // namespace veltrip
