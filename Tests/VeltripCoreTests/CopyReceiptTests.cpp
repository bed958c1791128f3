/*
 * Checks the pure part of copy verification, which works on measured values and reads no files. A
 * Measurement goes through classify to become a Check, summarize counts the checks, and
 * receiptClause turns the counts into a short text. A check also records whether digests decided
 * it, and that mark ends up as the "by content" figure.
 */
#include "VeltripCore/FileOps/CopyReceipt.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using CopyReceipt::Check;
using CopyReceipt::Measurement;
using Result = CopyReceipt::Check::Result;

// Two digests decide alone, and sizes are then ignored. If either digest is absent, equal known
// sizes verify the copy, and everything else is unverified. A mismatch therefore needs two
// differing digests; sizes of 10 and 12 without them give just unverified.
TEST(CopyReceipt, ClassifiesByDigestsFirstThenBySizes) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> sourceSize, destSize;
        std::optional<std::string> sourceHash, destHash;
        Result result;
        bool byContent;
    };
    // Sizes of 0 on both sides are known and equal, so empty files are verified, unlike a pair
    // whose sizes are absent.
    const Case cases[] = {
        {"equal digests, different sizes", 10, 12, "ab", "ab", Result::verified, true},
        {"different digests, equal sizes", 10, 10, "ab", "cd", Result::mismatch, true},
        {"one digest, equal sizes", 10, 10, "ab", std::nullopt, Result::verified, false},
        {"one digest, different sizes", 10, 12, std::nullopt, "ab", Result::unverified, false},
        {"no source size, no copy digest", std::nullopt, 10, "ab", std::nullopt, Result::unverified, false},
        {"no copy size", 10, std::nullopt, std::nullopt, std::nullopt, Result::unverified, false},
        {"nothing measured", std::nullopt, std::nullopt, std::nullopt, std::nullopt, Result::unverified,
         false},
        {"empty files", 0, 0, std::nullopt, std::nullopt, Result::verified, false},
    };
    for (const auto& c : cases) {
        const Check check = CopyReceipt::classify(
            Measurement{"/s/a", "/d/a", c.sourceSize, c.destSize, c.sourceHash, c.destHash});
        EXPECT_EQ(check, (Check{"/s/a", "/d/a", c.result, c.byContent})) << c.name;
    }
}

TEST(CopyReceipt, SummaryCountsContentOnlyForVerifiedChecks) {
    const std::vector<Check> checks = {
        {"a", "A", Result::verified, true},
        {"b", "B", Result::mismatch, true},
        {"c", "C", Result::verified, false},
        {"d", "D", Result::unverified, false},
    };
    const auto summary = CopyReceipt::summarize(checks);
    // The four counts are verified, mismatched, unverified and verified by content. Check "b" was
    // judged by content too but failed, so the last count is 1 and not 2.
    EXPECT_EQ(summary, (CopyReceipt::Summary{2, 1, 1, 1}));
    // The content count is a part of the verified one and is not added again: 2 + 1 + 1 gives 4.
    EXPECT_EQ(summary.total(), 4);
    EXPECT_TRUE(summary.hasMismatch());

    const auto empty = CopyReceipt::summarize({});
    EXPECT_EQ(empty, (CopyReceipt::Summary{0, 0, 0, 0}));
    EXPECT_FALSE(empty.hasMismatch());
    EXPECT_EQ(CopyReceipt::receiptClause(empty), std::nullopt);
}

TEST(CopyReceipt, ClauseNamesEachNonZeroCountInOrder) {
    struct Case {
        CopyReceipt::Summary summary;
        std::optional<std::string> clause;
    };
    // Parts with a zero count are left out, along with their commas, and the bracket disappears
    // when no file was verified by content. With all counts at zero there is no clause at all,
    // rather than an empty text.
    const Case cases[] = {
        {{3, 1, 2, 2}, "3 verified (2 by content), 1 FAILED verification, 2 unverified"},
        {{1, 0, 0, 0}, "1 verified"},
        {{0, 0, 4, 0}, "4 unverified"},
        {{1, 1, 0, 1}, "1 verified (1 by content), 1 FAILED verification"},
        {{0, 2, 0, 0}, "2 FAILED verification"},
        {{0, 0, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyReceipt::receiptClause(c.summary), c.clause);
}

} // namespace
} // namespace veltrip
