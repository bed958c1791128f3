#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltrip::FileOpExecutor {

// What happened to one source of a file job. Every job gives exactly one per source it was given.
struct FileOpReport {
    // The case names are the texts of the "KW_OP" log lines.
    enum class Outcome {
        completed,
        skippedByUser,
        skippedNoOp,
        skippedSelf,
        rejectedIntoSelf,
        missingSource,
        cancelled,
        failed,
    };

    std::string source;                     // exactly as the caller passed it
    std::optional<std::string> destination; // the planned destination; none when never planned
    Outcome outcome = Outcome::completed;
    std::optional<std::string> error; // only with `failed`

    bool operator==(const FileOpReport&) const = default;
};

} // namespace veltrip::FileOpExecutor

namespace veltrip {

std::string_view toString(FileOpExecutor::FileOpReport::Outcome outcome);
template <>
std::optional<FileOpExecutor::FileOpReport::Outcome>
fromString<FileOpExecutor::FileOpReport::Outcome>(std::string_view text);

} // namespace veltrip
