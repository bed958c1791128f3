/*
 * Builds the value that describes one archive to create and its log line; the archive path is kept
 * as passed, not joined here.
 */
#include "VeltripCore/Archives/CompressPlan.h"

#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::Archives {

// Only the folder is normalised, so the caller's archivePath must already agree with it.
CompressPlan::CompressPlan(std::vector<std::string> items, std::string_view destinationDir,
                           std::string archiveName, std::string archivePath)
    : items(std::move(items)), destinationDir(ReferenceFormat::stripTrailingSlashes(destinationDir)),
      archiveName(std::move(archiveName)), archivePath(std::move(archivePath)) {}

std::string CompressPlan::logLine() const {
    return "archives: compress " + std::to_string(itemCount()) + " item(s) \u2192 " + archiveName;
}

} // namespace veltrip::Archives
