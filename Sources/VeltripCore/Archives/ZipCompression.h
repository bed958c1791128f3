#pragma once

#include "VeltripCore/Archives/CompressPlan.h"
#include "VeltripCore/FileOps/FileOpReport.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The compress job's work: zip writes the archive, and its own temporary file, in a hidden
// ".kw-zip-…" folder beside the items (TemporaryNames); the archive is moved to its name only when complete
// and never over an existing item, so an archive that is already there is never updated, replaced or removed,
// and the folder goes with whatever is left in it.
namespace veltrip::ZipCompression {

inline constexpr std::string_view workFolderPrefix = ".kw-zip-";

using LogLine = std::function<void(const std::string& line)>;

// What goes into the archive: each item's path relative to the plan's folder, in plan order; the
// items outside that folder, or the folder itself, are left out and named.
struct EntryNames {
    std::vector<std::string> names;
    std::vector<std::string> leftOut;

    bool operator==(const EntryNames&) const = default;
};

EntryNames entryNames(const Archives::CompressPlan& plan);

// Runs zip in the plan's folder over the entry names and moves the archive into place; a name
// taken meanwhile is numbered again. One report: source the archive's name, destination its path
// when completed. Cancel terminates zip; nothing of the run is left behind on failure or cancel.
FileOpExecutor::FileOpReport run(const Archives::CompressPlan& plan,
                                 const std::vector<std::string>& entryNames,
                                 const std::function<bool()>& shouldCancel, const LogLine& log);

} // namespace veltrip::ZipCompression
