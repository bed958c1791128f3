#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/Duplicates/DuplicateScan.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;
class DuplicateScanWindowController;

// Finding duplicate files on the scan queue and cleaning them up as a file job.
class DuplicatesFeature {
public:
    explicit DuplicatesFeature(AppDelegate& app);
    ~DuplicatesFeature();

    void handleDuplicateScan(const VTCommand& command);
    // Shows the window scanning the folder, then its review once the scan queue has it.
    void beginDuplicateScan(const std::string& folder);
    // Re-checks every file marked Trash against the copy that stays, trashes the exact duplicates, then
    // scans the folder again with a note on the files it spared.
    void handleDuplicateCleanup(const std::vector<DuplicateScan::Group>& groups, const std::string& folder);

    // Made on first use and kept.
    DuplicateScanWindowController& duplicateScanWindowController();

private:
    AppDelegate& app_;
    std::unique_ptr<DuplicateScanWindowController> duplicateScanWindowController_;
};

} // namespace veltrip
