#pragma once

#include "VeltripCore/Archives/CompressPlan.h"
#include "VeltripCore/Archives/ExtractPolicy.h"
#include "VeltripCore/Archives/ZipExtraction.h"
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
    // Shows the window reading the archive and lists it on the scan queue.
    void beginArchiveExtract(const std::string& archivePath, const std::string& destinationDir);
    Archives::ZipListResult listZipEntries(const std::string& archivePath);
    // The window's Extract: true when the job was queued.
    bool handleArchiveExtractExecute(const std::string& archivePath, const std::string& destinationDir,
                                     const std::vector<Archives::ZipEntry>& entries,
                                     Archives::ExtractPolicy policy,
                                     const std::set<std::string>& confirmedReplacements);
    ZipExtraction::Result runExtract(const std::string& archivePath, const std::string& destinationDir,
                                     const std::vector<Archives::ZipEntry>& entries,
                                     Archives::ExtractPolicy policy,
                                     const std::set<std::string>& confirmedReplacements,
                                     const std::function<bool()>& shouldCancel,
                                     const std::function<void(const FileOpExecutor::Progress&)>& progress);

    // Made on first use and kept.
    ExtractWindowController& extractWindowController();

private:
    AppDelegate& app_;
    std::unique_ptr<ExtractWindowController> extractWindowController_;
};

} // namespace veltrip
