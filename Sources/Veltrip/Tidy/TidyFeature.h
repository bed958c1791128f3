#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/Tidy/TidyBucket.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;
class TidyWindowController;

// Tidying a folder into category folders: the command, the Tidy Folder window and the tidy job.
class TidyFeature {
public:
    explicit TidyFeature(AppDelegate& app);
    ~TidyFeature();

    // Lists the command's target folder, plans and opens the window, also on an empty plan.
    void handleTidyFolder(const VTCommand& command);

    // Made on first use and kept.
    TidyWindowController& tidyWindowController();

    // Main thread. Queues the tidy job; false when there is nothing to tidy or the folder has gone.
    bool executeTidy(const std::string& folder, const std::vector<TidySort::Bucket>& buckets);

private:
    AppDelegate& app_;
    std::unique_ptr<TidyWindowController> tidyWindowController_;
};

} // namespace veltrip
