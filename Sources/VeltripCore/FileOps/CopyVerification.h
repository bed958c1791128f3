#pragma once

#include "VeltripCore/FileOps/FileOpReport.h"
#include "VeltripCore/FileOps/FileOps.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Checks the copies a copy job has just made against their sources, for the
// receipt clause of the result notice: sizes always, contents by digest within
// fixed limits.
namespace veltrip::CopyVerification {

// A content digest of the file at a path; none when it cannot be read. Called from several threads
// at once: the two sides of a copy, and the copies, are hashed in parallel.
using Hasher = std::function<std::optional<std::string>(const std::string& path)>;

struct Receipt {
    std::optional<std::string> clause; // none when nothing was copied
    bool isWarning = false;            // a copy does not match its source

    bool operator==(const Receipt&) const = default;
};

// Measures every completed copy of the reports, logs the tally and each copy
// that is not verified, and words the receipt. Links are not followed and count
// as unverified. Sizes are measured in report order first; the files chosen
// for a content check are then hashed across the machine's cores.
Receipt verifyCopiesReceipt(const std::vector<FileOpExecutor::FileOpReport>& reports,
                            const FileOpExecutor::FileOps& ops, const Hasher& hasher);

} // namespace veltrip::CopyVerification
