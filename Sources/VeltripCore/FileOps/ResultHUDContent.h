#pragma once

#include "VeltripCore/FileOps/FileOpReport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip {

// The colours the result notice tints its symbol with.
enum class HUDTint { systemGreen, systemYellow, secondaryLabel };

// What the result notice shows for a finished file job.
struct ResultHUDContent {
    std::string title;
    std::string detail; // with the copy receipt appended when there is one
    std::string symbolName;
    HUDTint tint = HUDTint::secondaryLabel;
    double dismissDelay = 0; // seconds

    // None for an empty report list: such a job has nothing to tell and leaves
    // any notice as it is. A receipt flagged as a warning turns any outcome's
    // symbol into the warning triangle.
    static std::optional<ResultHUDContent> forJob(std::string_view kind,
                                                  const std::vector<FileOpExecutor::FileOpReport>& reports,
                                                  const std::optional<std::string>& receipt,
                                                  bool receiptIsWarning, bool hasUndo);

    bool operator==(const ResultHUDContent&) const = default;
};

} // namespace veltrip
