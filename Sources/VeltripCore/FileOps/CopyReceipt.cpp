/*
 * Turns measurements into verdicts, verdicts into counts and counts into one phrase. Digests
 * outrank sizes: when both are present they settle the verdict, and sizes are consulted only when
 * one is absent. The functions keep no state, so each step can be fed by hand-made values.
 */
#include "VeltripCore/FileOps/CopyReceipt.h"

#include <fmt/format.h>

namespace veltrip::CopyReceipt {

Check classify(const Measurement& m) {
    Check check{m.source, m.destination, Check::Result::unverified, false};
    // One digest alone proves nothing, so a file whose other side could not be read falls through
    // to the size comparison.
    if (m.sourceHash && m.destHash) {
        check.byContent = true;
        check.result = *m.sourceHash == *m.destHash ? Check::Result::verified : Check::Result::mismatch;
        return check;
    }
    // Sizes alone can confirm a copy but never condemn one: a size difference without digests may
    // be metadata the file system counts differently, so it stays unverified rather than failed.
    if (m.sourceSize && m.destSize && *m.sourceSize == *m.destSize)
        check.result = Check::Result::verified;
    return check;
}

Summary summarize(const std::vector<Check>& checks) {
    Summary summary;
    for (const auto& check : checks) {
        switch (check.result) {
        case Check::Result::verified:
            ++summary.verified;
            // Counted within the verified ones, not beside them, which is why total() leaves this
            // number out.
            if (check.byContent)
                ++summary.byContentCount;
            break;
        case Check::Result::mismatch:
            ++summary.mismatched;
            break;
        case Check::Result::unverified:
            ++summary.unverified;
            break;
        }
    }
    return summary;
}

// Parts with a count of zero are left out: 0 verified, 1 mismatched and 2 unverified give "1
// FAILED verification, 2 unverified".
std::optional<std::string> receiptClause(const Summary& summary) {
    if (summary.total() < 1)
        return std::nullopt;
    std::vector<std::string> parts;
    if (summary.verified >= 1) {
        std::string part = fmt::format("{} verified", summary.verified);
        if (summary.byContentCount > 0)
            part += fmt::format(" ({} by content)", summary.byContentCount);
        parts.push_back(std::move(part));
    }
    if (summary.mismatched > 0)
        parts.push_back(fmt::format("{} FAILED verification", summary.mismatched));
    if (summary.unverified > 0)
        parts.push_back(fmt::format("{} unverified", summary.unverified));
    if (parts.empty())
        return std::nullopt;
    return fmt::format("{}", fmt::join(parts, ", "));
}

} // namespace veltrip::CopyReceipt
