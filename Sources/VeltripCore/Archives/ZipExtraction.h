#pragma once

#include "VeltripCore/Archives/ExtractMove.h"
#include "VeltripCore/Archives/ExtractPolicy.h"
#include "VeltripCore/Archives/ZipEntry.h"
#include "VeltripCore/FileOps/ConflictResolution.h"
#include "VeltripCore/FileOps/FileOpProgress.h"
#include "VeltripCore/FileOps/FileOpReport.h"
#include "VeltripPlatform/VolumeSpace.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The extract job's work. unzip never writes into the destination: it unpacks the whole archive
// into a fresh hidden ".kw-extract-…" folder inside it (TemporaryNames); the plan is made again against the
// disk and against what unzip wrote (a link is judged by where the one it made leads), refused items
// fail with their reason, and each safe top-level item is renamed into place without ever replacing
// (an agreed replacement goes to the Trash first). The temporary folder is removed on every way out.
namespace veltrip::ZipExtraction {

inline constexpr std::string_view temporaryFolderPrefix = ".kw-extract-";

struct Request {
    std::string archivePath;
    std::string destinationDir;
    std::vector<Archives::ZipEntry> entries; // as the listing gave them
    Archives::ExtractPolicy policy = Archives::ExtractPolicy::keepBoth;
    std::set<std::string> confirmedReplacements; // destinations the user agreed to replace
};

struct Hooks {
    std::function<bool()> shouldCancel;
    std::function<void(const FileOpExecutor::Progress&)> progress;
    // One question for every replacement the user did not confirm (items that appeared after the
    // preview): one answer for all of them, none for Cancel.
    std::function<std::optional<ConflictResolution>(const std::vector<std::string>& destinations)>
        askLateCollisions;
    std::function<void(const std::string& line)> log;
    // The room on the destination's volume; unset: the volume is asked.
    std::function<std::optional<VolumeSpace>(const std::string& folder)> volumeSpace;
};

struct Result {
    // One report for each item the preview listed: the failures of refused items first, then the
    // skipped ones, then the moves' reports in move order. What ends the whole run is reported of
    // every item; a report about the whole run (the archive as source, no destination) stands only
    // for a run that had no item.
    std::vector<FileOpExecutor::FileOpReport> reports;
    // For the notice: folders and files, at any depth, that unzip wrote under another name than the
    // archive lists, when there were any ("\"new^Jline.txt\" was extracted as \"newline.txt\"").
    std::optional<std::string> note = std::nullopt;
};

// An archive whose listed content does not fit on the destination's volume is refused before
// anything is written, and unzip is stopped once it writes more than the archive lists.
Result run(const Request& request, const Hooks& hooks);

// One move: both paths must lie directly in their folders (`destStd`, `tempStd`: standardised).
// With `entries` (unzip did not finish cleanly) the item must also be whole; one that is not fails
// with `notExtracted`.
FileOpExecutor::FileOpReport performMove(const Archives::ExtractMove& move, const std::string& destStd,
                                         const std::string& tempStd,
                                         const std::vector<Archives::ZipEntry>* entries,
                                         const std::string& notExtracted,
                                         const std::function<void(const std::string&)>& log);

} // namespace veltrip::ZipExtraction
