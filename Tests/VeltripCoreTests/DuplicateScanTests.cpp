/*
 * Checks the grouping and clean-up rules on made-up entries, without touching a disk. Entries pass
 * through groups, which asks a signature function about the files that share a size; the resulting
 * groups then go to cleanupPlan or to verifiedCleanup, which compares again before it trashes. The
 * signature and comparison functions are supplied by the tests, and several record their calls, so
 * the tests fix which files would be read and in what order, not just the outcome.
 */
#include "VeltripCore/Duplicates/DuplicateScan.h"

#include <gtest/gtest.h>

#include <map>

namespace veltrip {
namespace {

using DuplicateScan::Entry;
using DuplicateScan::Group;
using DuplicateScan::KeepRule;

// A signature function over a fixed table that records every path it is asked about.
struct RecordingSignature {
    // A stored nullopt and a missing path give the same answer: the file has no signature.
    std::map<std::string, std::optional<std::string>> table;
    std::vector<std::string> asked;

    DuplicateScan::Signature function() {
        // The returned function holds a pointer to this object, so the object must outlive it and
        // must not be moved while the function is in use.
        return [this](const std::string& path) {
            asked.push_back(path);
            auto it = table.find(path);
            return it == table.end() ? std::nullopt : it->second;
        };
    }
};

TEST(DuplicateScan, GroupsBySizeAndSignatureAskingOnlyForSharedSizes) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::map<std::string, std::optional<std::string>> signatures;
        std::vector<std::string> asked;
        std::vector<Group> groups;
    };
    // The case on ordering traces the tie rules. The "w" pair frees 1 x 20 bytes and the "t" trio
    // 2 x 10, a tie that the larger file size settles for "w". The "e" and "d" pairs tie on both,
    // so "e" comes first because it was listed first. The empty files free 0 and come last
    // although they head the list.
    const Case cases[] = {
        {"nothing", {}, {}, {}, {}},
        {"distinct sizes are never read", {{"/a/x", 1}, {"/a/y", 2}, {"/a/z", 3}}, {}, {}, {}},
        {"a file without a signature drops out",
         {{"/a/p", 4}, {"/a/q", 4}, {"/a/r", 4}},
         {{"/a/p", "s"}, {"/a/q", "s"}, {"/a/r", std::nullopt}},
         {"/a/p", "/a/q", "/a/r"},
         {{4, "s", {"/a/p", "/a/q"}}}},
        {"three signatures of one size give nothing",
         {{"/a/p", 4}, {"/a/q", 4}, {"/a/r", 4}},
         {{"/a/p", "s"}, {"/a/q", "t"}, {"/a/r", "u"}},
         {"/a/p", "/a/q", "/a/r"},
         {}},
        {"a trailing slash names the same file, an empty path none",
         {{"/a/x", 7}, {"/a/x/", 7}, {"", 7}, {"/a/y", 7}},
         {{"/a/x", "s"}, {"/a/y", "s"}},
         {"/a/x", "/a/y"},
         {{7, "s", {"/a/x", "/a/y"}}}},
        {"only the shared size is read, in entry order",
         {{"/a/big", 9}, {"/a/m2", 5}, {"/a/small", 1}, {"/a/m1", 5}},
         {{"/a/m2", "s"}, {"/a/m1", "s"}},
         {"/a/m2", "/a/m1"},
         {{5, "s", {"/a/m2", "/a/m1"}}}},
        {"empty files group like any others",
         {{"/a/e1", 0}, {"/a/e2", 0}, {"/a/e3", 0}},
         {{"/a/e1", "z"}, {"/a/e2", "z"}, {"/a/e3", "z"}},
         {"/a/e1", "/a/e2", "/a/e3"},
         {{0, "z", {"/a/e1", "/a/e2", "/a/e3"}}}},
        {"more reclaimable first, then larger files, then listed first",
         {{"/z/zero1", 0},
          {"/z/zero2", 0},
          {"/t/a", 10},
          {"/t/b", 10},
          {"/t/c", 10},
          {"/f/e1", 5},
          {"/f/e2", 5},
          {"/f/d1", 5},
          {"/f/d2", 5},
          {"/w/a", 20},
          {"/w/b", 20}},
         {{"/z/zero1", "0"},
          {"/z/zero2", "0"},
          {"/t/a", "t"},
          {"/t/b", "t"},
          {"/t/c", "t"},
          {"/f/e1", "e"},
          {"/f/e2", "e"},
          {"/f/d1", "d"},
          {"/f/d2", "d"},
          {"/w/a", "w"},
          {"/w/b", "w"}},
         {"/z/zero1", "/z/zero2", "/t/a", "/t/b", "/t/c", "/f/e1", "/f/e2", "/f/d1", "/f/d2", "/w/a", "/w/b"},
         {{20, "w", {"/w/a", "/w/b"}},
          {10, "t", {"/t/a", "/t/b", "/t/c"}},
          {5, "e", {"/f/e1", "/f/e2"}},
          {5, "d", {"/f/d1", "/f/d2"}},
          {0, "0", {"/z/zero1", "/z/zero2"}}}},
        {"two signatures in one size bucket, members in entry order",
         {{"/a/1", 3}, {"/a/2", 3}, {"/a/3", 3}, {"/a/4", 3}},
         {{"/a/1", "x"}, {"/a/2", "y"}, {"/a/3", "x"}, {"/a/4", "y"}},
         {"/a/1", "/a/2", "/a/3", "/a/4"},
         {{3, "x", {"/a/1", "/a/3"}}, {3, "y", {"/a/2", "/a/4"}}}},
    };
    for (const auto& each : cases) {
        // A new recorder for each case, so that the list of asked paths starts empty.
        RecordingSignature signature{each.signatures, {}};
        EXPECT_EQ(DuplicateScan::groups(each.entries, signature.function()), each.groups) << each.name;
        // Checked after the grouping, which fills the list. Equality also rules out asking twice
        // for one path, as with "/a/x" and "/a/x/".
        EXPECT_EQ(signature.asked, each.asked) << each.name;
    }
}

TEST(DuplicateScan, ReclaimableBytes) {
    // One copy stays, so 10 x (3 - 1) = 20. The extra parentheses are needed because the macro
    // would otherwise split its arguments at the commas inside the braces.
    EXPECT_EQ((Group{10, "s", {"/a", "/b", "/c"}}.reclaimableBytes()), 20);
    // A group without members frees 0 bytes, not a negative amount.
    EXPECT_EQ((Group{10, "s", {}}.reclaimableBytes()), 0);
    EXPECT_EQ((Group{0, "s", {"/a", "/b"}}.reclaimableBytes()), 0);
    // The entry strips trailing slashes when it is built, so paths that differ only in them
    // compare equal.
    EXPECT_EQ(Entry("/a/x//", 3).path, "/a/x");
}

TEST(DuplicateScan, CleanupPlanKeepsTheFirstOfEachGroup) {
    // The group without members in the middle must add nothing to either list and must not disturb
    // the groups around it.
    const std::vector<Group> groups = {
        {4, "s", {"/p", "/q", "/r"}}, {4, "empty", {}}, {2, "t", {"/u", "/v"}}};
    const auto plan = DuplicateScan::cleanupPlan(groups, KeepRule::firstInGroup);
    EXPECT_EQ(plan.keepPaths, (std::vector<std::string>{"/p", "/u"}));
    EXPECT_EQ(plan.trashPaths, (std::vector<std::string>{"/q", "/r", "/v"}));
    EXPECT_EQ(plan.reclaimTrashCount(), 3u);
    EXPECT_FALSE(plan.isEmpty());
    EXPECT_EQ(plan.logLine(), "duplicate scan: cleanup keep=2 trash=3");

    const auto single = DuplicateScan::cleanupPlan({{4, "s", {"/p", "/q", "/r"}}}, KeepRule::firstInGroup);
    EXPECT_EQ(single.logLine(), "duplicate scan: cleanup keep=1 trash=2");
    EXPECT_TRUE(DuplicateScan::cleanupPlan({}, KeepRule::firstInGroup).isEmpty());
}

// A file that has other names (hard links) frees nothing when one name goes: it stays, and the
// others of its group go.
TEST(DuplicateScan, MembersWithOtherNamesStayAndFreeNothing) {
    struct Case {
        const char* name;
        Group group;
        std::vector<std::string> kept;
        std::vector<std::string> trash;
        std::int64_t reclaim;
        bool everyMemberHasOtherNames;
    };
    const Case cases[] = {
        {"no other names: the first stays", {5, "s", {"/p", "/q", "/r"}}, {"/p"}, {"/q", "/r"}, 10, false},
        {"the linked file stays though listed first",
         {5, "s", {"/hardlink.bin", "/copy (1).bin"}, {"/hardlink.bin"}},
         {"/hardlink.bin"},
         {"/copy (1).bin"},
         5,
         false},
        {"the linked file stays though listed last",
         {5, "s", {"/a", "/b", "/linked"}, {"/linked"}},
         {"/linked"},
         {"/a", "/b"},
         10,
         false},
        {"every linked file stays",
         {5, "s", {"/l1", "/a", "/l2"}, {"/l1", "/l2"}},
         {"/l1", "/l2"},
         {"/a"},
         5,
         false},
        {"every member linked: nothing goes",
         {5, "s", {"/l1", "/l2"}, {"/l1", "/l2"}},
         {"/l1", "/l2"},
         {},
         0,
         true},
        {"no members", {5, "s", {}}, {}, {}, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.group.keptPaths(), c.kept) << c.name;
        EXPECT_EQ(c.group.trashPaths(), c.trash) << c.name;
        EXPECT_EQ(c.group.reclaimableBytes(), c.reclaim) << c.name;
        EXPECT_EQ(c.group.everyMemberHasOtherNames(), c.everyMemberHasOtherNames) << c.name;
        // The plan must agree with what the group itself reports as kept and trashed.
        const auto plan = DuplicateScan::cleanupPlan({c.group}, KeepRule::firstInGroup);
        EXPECT_EQ(plan.keepPaths, c.kept) << c.name;
        EXPECT_EQ(plan.trashPaths, c.trash) << c.name;
    }

    // The scan carries the facts into its groups, and orders them by what they really free: the
    // larger group whose copies all have other names comes after the small one that frees bytes.
    RecordingSignature signature{{{"/big1", "b"}, {"/big2", "b"}, {"/s1", "s"}, {"/s2", "s"}}, {}};
    // The "s" pair frees 3 bytes, since only "/s1" can go. The "b" pair frees 0 despite its size
    // of 100, because both of its files are linked, and so it comes second.
    const std::vector<Entry> entries{
        {"/big1", 100, true}, {"/big2", 100, true}, {"/s1", 3}, {"/s2", 3, true}};
    EXPECT_EQ(DuplicateScan::groups(entries, signature.function()),
              (std::vector<Group>{{3, "s", {"/s1", "/s2"}, {"/s2"}},
                                  {100, "b", {"/big1", "/big2"}, {"/big1", "/big2"}}}));

    // The clean-up compares every candidate with the first copy that stays.
    std::vector<std::pair<std::string, std::string>> compared;
    const auto result = DuplicateScan::verifiedCleanup(
        {{5, "s", {"/a", "/l1", "/b", "/l2"}, {"/l1", "/l2"}}}, KeepRule::firstInGroup,
        [&](const std::string& kept, const std::string& candidate) {
            compared.emplace_back(kept, candidate);
            return true;
        });
    // The three lists are the kept, the trashed and the skipped paths.
    EXPECT_EQ(result, (DuplicateScan::VerifiedCleanup{{"/l1", "/l2"}, {"/a", "/b"}, {}}));
    // "/a" is listed first but is a candidate here, so the comparisons start from "/l1". "/l2"
    // stays as well and is not compared.
    EXPECT_EQ(compared, (std::vector<std::pair<std::string, std::string>>{{"/l1", "/a"}, {"/l1", "/b"}}));
}

TEST(DuplicateScan, VerifiedCleanupTrashesOnlyWhatStillMatches) {
    std::vector<std::pair<std::string, std::string>> compared;
    // The kept path comes first and the candidate second. Answering false for "/r" plays a file
    // that changed after the scan.
    const auto stillSame = [&](const std::string& kept, const std::string& candidate) {
        compared.emplace_back(kept, candidate);
        return candidate != "/r";
    };
    const auto result =
        DuplicateScan::verifiedCleanup({{4, "s", {"/p", "/q", "/r"}}}, KeepRule::firstInGroup, stillSame);
    // The mismatch moves "/r" to the skipped list and leaves the result for "/q" alone.
    EXPECT_EQ(result, (DuplicateScan::VerifiedCleanup{{"/p"}, {"/q"}, {"/r"}}));
    EXPECT_EQ(compared, (std::vector<std::pair<std::string, std::string>>{{"/p", "/q"}, {"/p", "/r"}}));
    EXPECT_EQ(result.logLine(), "duplicate cleanup: keep=1 trash=1 skipped=1");
    EXPECT_FALSE(result.isEmpty());
    EXPECT_EQ(result.trashCount(), 1u);
    EXPECT_EQ(result.skippedCount(), 1u);

    // Every candidate changed: nothing to trash, though a copy is still kept.
    const auto spared =
        DuplicateScan::verifiedCleanup({{4, "s", {"/p", "/q"}}, {1, "t", {}}}, KeepRule::firstInGroup,
                                       [](const std::string&, const std::string&) { return false; });
    // Being empty depends on the trash list, not on the kept one, which still holds "/p".
    EXPECT_TRUE(spared.isEmpty());
    EXPECT_EQ(spared.keepPaths, std::vector<std::string>{"/p"});
    // The second group has no members and adds nothing to the three counts.
    EXPECT_EQ(spared.logLine(), "duplicate cleanup: keep=1 trash=0 skipped=1");
}

} // namespace
} // namespace veltrip
