/*
 * Checks small building blocks: dates, ids, log lists, JSON reading and writing, and the clean-up
 * of Shelf paths. The tests do not depend on one another. The Uuid fork test is the only one that
 * starts a process; it gets the child's id back through a pipe and compares it with ids the parent
 * made before and after the fork. The JSON tests pass a reader function to decode and look at
 * whether a whole value or nothing comes out.
 */
#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/Shelf/Shelf.h"

#include "Waiting.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <unistd.h>

namespace veltrip {
namespace {

TEST(Date, CountsSecondsFrom2001AndDescribesItselfInUtc) {
    // The two clocks lie 978307200 seconds apart: 1735689600 - 978307200 = 757382400.
    const Date newYear2025 = Date::fromUnix(1735689600);
    EXPECT_DOUBLE_EQ(newYear2025.secondsSince2001, 757382400);
    EXPECT_DOUBLE_EQ(newYear2025.unixSeconds(), 1735689600);
    EXPECT_EQ(newYear2025.description(), "2025-01-01 00:00:00 +0000");
    EXPECT_EQ(Date{0}.description(), "2001-01-01 00:00:00 +0000");
    // The fraction is dropped, not rounded: 02.75 seconds print as 02.
    EXPECT_EQ(Date::fromUnix(1740820502.75).description(), "2025-03-01 09:15:02 +0000");
    EXPECT_LT(Date{1}, Date{2});
}

TEST(Uuid, IsUpperCaseVersionFourAndFresh) {
    // The fixed 4 is the version digit, and the fourth group opens with 8, 9, A or B, the standard
    // variant.
    const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = Uuid::make();
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
        EXPECT_TRUE(Uuid::isMadeForm(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
    // Each of these breaks one rule: empty, free text, lower case, version 3, variant C, a missing
    // hyphen, one digit too many, and a letter that is not hexadecimal.
    for (const char* other : {"", "important-notes-2026", "0a1b2c3d-0000-4000-8000-000000000001",
                              "0A1B2C3D-0000-3000-8000-000000000001", "0A1B2C3D-0000-4000-C000-000000000001",
                              "0A1B2C3D00000-4000-8000-000000000001", "0A1B2C3D-0000-4000-8000-0000000000011",
                              "0A1B2C3D-0000-4000-8000-00000000000G"})
        EXPECT_FALSE(Uuid::isMadeForm(other)) << other;
}

// Names are drawn from blocks of random bytes: many in a row never repeat, and a forked process's
// first name is none of its parent's next ones.
TEST(Uuid, NeverRepeatsAcrossBlocksOrAcrossAFork) {
    std::set<std::string> seen;
    // An odd count: the fork comes with a block part used, whose rest the child must not take.
    for (int i = 0; i < 10'001; ++i)
        seen.insert(Uuid::make());
    EXPECT_EQ(seen.size(), 10'001u);

    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither goes on with the remaining tests nor runs the
    // exit handlers it inherited from the parent.
    if (child == 0) {
        const std::string id = Uuid::make();
        const bool sent = ::write(channel[1], id.data(), id.size()) == static_cast<ssize_t>(id.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent's own write end has to be closed before this read, or the end of the output would
    // never come.
    const std::string fromChild = testing::Waiting::forEndOfOutput(channel[0]).value_or("");
    ::close(channel[0]);
    testing::Waiting::forChildEnd(child, "the forked child making an id");
    ASSERT_EQ(fromChild.size(), 36u);
    // A child that took over the parent's unused names would hand out one of the very next, so a
    // few names from the parent are enough to show it.
    std::set<std::string> parentNext;
    for (int i = 0; i < 16; ++i)
        parentNext.insert(Uuid::make());
    EXPECT_FALSE(parentNext.contains(fromChild)) << fromChild;
    EXPECT_FALSE(seen.contains(fromChild)) << fromChild;
}

TEST(LogFormat, PrintsListsAsQuotedBracketedItems) {
    EXPECT_EQ(LogFormat::list({}), "[]");
    EXPECT_EQ(LogFormat::list({"a"}), "[\"a\"]");
    EXPECT_EQ(LogFormat::list({"/tmp/a b", "c"}), "[\"/tmp/a b\", \"c\"]");
    // Quotes and backslashes inside an item are escaped, so an item cannot be mistaken for the end
    // of its own quotes.
    EXPECT_EQ(LogFormat::list({"say \"hi\"\\"}), "[\"say \\\"hi\\\"\\\\\"]");
}

TEST(JsonCoding, AbsentAndNullBothReadAsUnsetAndWrongTypesFailTheWholeDecode) {
    using namespace JsonCoding;
    auto reader = [](const json& object) {
        return std::make_pair(requiredValue<std::string>(object, "name"), optionalValue<int>(object, "size"));
    };
    EXPECT_EQ(decode(R"({"name":"x"})", reader), std::make_pair(std::string("x"), std::optional<int>()));
    EXPECT_EQ(decode(R"({"name":"x","size":null})", reader),
              std::make_pair(std::string("x"), std::optional<int>()));
    EXPECT_EQ(decode(R"({"name":"x","size":3})", reader),
              std::make_pair(std::string("x"), std::optional<int>(3)));
    // A missing required value and a wrongly typed optional one both give nothing at all, not a
    // half-filled result.
    EXPECT_EQ(decode(R"({"size":3})", reader), std::nullopt);
    EXPECT_EQ(decode(R"({"name":"x","size":"big"})", reader), std::nullopt);
    EXPECT_EQ(decode("not json", reader), std::nullopt);
    EXPECT_EQ(
        decode(R"({"verb":"nope"})", [](const json& o) { return requiredEnum<VTCommand::Verb>(o, "verb"); }),
        std::nullopt);

    json object = json::object();
    setOptional(object, "absent", std::optional<std::string>());
    setOptional(object, "present", std::optional<std::string>("v"));
    EXPECT_EQ(object.dump(), R"({"present":"v"})");
}

TEST(Shelf, NormalizeTrimsDropsEmptiesAndRepeatsInFirstSeenOrder) {
    // Trimming comes before the comparison, so " /b " and "/b" count as one path and the first
    // position is kept.
    EXPECT_EQ(Shelf::normalize({" /b ", "/a", "\n", "", "/b", "/a\t", "/c"}),
              (std::vector<std::string>{"/b", "/a", "/c"}));
    EXPECT_TRUE(Shelf::normalize({}).empty());
}

} // namespace
} // namespace veltrip
