/*
 * Lets GoogleTest print a file-job report and a progress record as one line of text. It finds
 * these PrintTo overloads through argument-dependent lookup, so they have to stay in the namespace
 * of the two types.
 */
#pragma once

#include "VeltripCore/FileOps/FileOpProgress.h"
#include "VeltripCore/FileOps/FileOpReport.h"

#include <ostream>

// Readable GoogleTest failure messages for the file-job records.
namespace veltrip::FileOpExecutor {

inline void PrintTo(const FileOpReport& report, std::ostream* out) {
    *out << "{" << report.source << " -> " << report.destination.value_or("none") << " "
         << toString(report.outcome);
    // A report without an error prints no err part at all.
    if (report.error)
        *out << " err=" << *report.error;
    *out << "}";
}

inline void PrintTo(const Progress& progress, std::ostream* out) {
    // An unknown byte count prints as none, which keeps it apart from a real 0.
    auto bytes = [](const std::optional<std::int64_t>& value) {
        return value ? std::to_string(*value) : std::string("none");
    };
    *out << "{phase " << int(progress.phase) << ", " << progress.completedItems << "/" << progress.totalItems
         << ", bytes " << bytes(progress.completedBytes) << "/" << bytes(progress.totalBytes) << ", "
         << progress.currentSource.value_or("none") << " -> " << progress.currentDestination.value_or("none")
         << "}";
}

} // namespace veltrip::FileOpExecutor
