#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The verdict on a copy job's copies, as one clause of the result notice ("3 verified (2 by content),
// 1 FAILED verification"). The app measures sizes and digests; everything here is arithmetic on them.
namespace veltrip::CopyReceipt {

// Items above this size are judged by size only: digesting them would hold up the notice too long.
inline constexpr std::int64_t hashByteThreshold = 268'435'456;
// Past this many items in one job, the rest are judged by size only.
inline constexpr int maxContentHashItems = 200;

struct Measurement {
    std::string source;
    std::string destination;
    std::optional<std::int64_t> sourceSize; // none when measuring failed
    std::optional<std::int64_t> destSize;
    std::optional<std::string> sourceHash; // none when not computed
    std::optional<std::string> destHash;

    bool operator==(const Measurement&) const = default;
};

struct Check {
    enum class Result { verified, mismatch, unverified };

    std::string source;
    std::string destination;
    Result result = Result::unverified;
    bool byContent = false; // the verdict rests on the two digests

    bool operator==(const Check&) const = default;
};

struct Summary {
    int verified = 0;
    int mismatched = 0;
    int unverified = 0;
    int byContentCount = 0; // verified by their digests

    int total() const { return verified + mismatched + unverified; }
    bool hasMismatch() const { return mismatched > 0; }

    bool operator==(const Summary&) const = default;
};

Check classify(const Measurement& measurement);
Summary summarize(const std::vector<Check>& checks);
// None when there was nothing checked.
std::optional<std::string> receiptClause(const Summary& summary);

} // namespace veltrip::CopyReceipt
