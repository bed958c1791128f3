/*
 * Converts outcomes to their names and back. Reading a text walks the list of outcomes and
 * compares it with the name the switch gives each, so every name is spelled in one place.
 */
#include "VeltripCore/FileOps/FileOpReport.h"

#include <array>

namespace veltrip {

namespace {

using Outcome = FileOpExecutor::FileOpReport::Outcome;

// Reading a text finds only what is listed here: a new outcome needs an entry and a larger array
// size as well as its case in the switch.
constexpr std::array<Outcome, 8> allOutcomes = {
    Outcome::completed,        Outcome::skippedByUser, Outcome::skippedNoOp, Outcome::skippedSelf,
    Outcome::rejectedIntoSelf, Outcome::missingSource, Outcome::cancelled,   Outcome::failed,
};

} // namespace

std::string_view toString(Outcome outcome) {
    switch (outcome) {
    case Outcome::completed:
        return "completed";
    case Outcome::skippedByUser:
        return "skippedByUser";
    case Outcome::skippedNoOp:
        return "skippedNoOp";
    case Outcome::skippedSelf:
        return "skippedSelf";
    case Outcome::rejectedIntoSelf:
        return "rejectedIntoSelf";
    case Outcome::missingSource:
        return "missingSource";
    case Outcome::cancelled:
        return "cancelled";
    case Outcome::failed:
        return "failed";
    }
    return "failed";
}

template <> std::optional<Outcome> fromString<Outcome>(std::string_view text) {
    for (auto outcome : allOutcomes) {
        if (toString(outcome) == text)
            return outcome;
    }
    return std::nullopt;
}

} // namespace veltrip
