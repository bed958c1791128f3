#pragma once

#include "VeltripCore/Archives/CompressPlan.h"
#include "VeltripCore/Archives/ExtractPolicy.h"
#include "VeltripCore/Archives/ZipListResult.h"
#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/FileOps/FileOpProgress.h"
#include "VeltripCore/FileOps/FileOpReport.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;
class ExtractWindowController;

// Compressing the selection into a zip archive, and listing, previewing and safely extracting one:
// the handlers of the two verbs, the Extract Archive window and the two file jobs.
class ArchivesFeature {
public:
    explicit ArchivesFeature(AppDelegate& app);
    ~ArchivesFeature();

    void handleArchiveCompress(const VTCommand& command);
    // Runs zip for the plan on the calling thread (the file queue) and places the archive.
    FileOpExecutor::FileOpReport runZip(const Archives::CompressPlan& plan,
                                        const std::vector<std::string>& entryNames,
                                        const std::function<bool()>& shouldCancel);

    void handleArchiveExtract(const VTCommand& command);

private:
    AppDelegate& app_;
};

} // namespace veltrip
