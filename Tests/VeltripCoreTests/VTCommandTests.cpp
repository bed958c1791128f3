#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/VTCommand.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

VTCommand makeCommand(VTCommand::Verb verb, Date createdAt, std::string id = "ID-1") {
    return VTCommand(verb, {"/a", "/b"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::move(id), createdAt);
}

TEST(VTCommand, EveryVerbTextRoundTripsAndUnknownTextsAreRejected) {
    for (int i = 0; i < VTCommand::verbCount; ++i) {
        auto verb = static_cast<VTCommand::Verb>(i);
        EXPECT_EQ(fromString<VTCommand::Verb>(toString(verb)), verb);
    }
    EXPECT_EQ(toString(VTCommand::Verb::copyCdCommand), "copyCdCommand");
    EXPECT_EQ(fromString<VTCommand::Verb>("CopyCdCommand"), std::nullopt);
}

TEST(VTCommand, JsonLeavesOutUnsetOptionalsAndWritesAppKindAsNumber) {
    VTCommand command = makeCommand(VTCommand::Verb::openHere, Date::fromUnix(1735689600));
    EXPECT_EQ(command.jsonData(),
              R"({"id":"ID-1","verb":"openHere","paths":["/a","/b"],"createdAt":757382400.0})");
    command.paths = {"/Odd/\xff.txt"};
    EXPECT_EQ(command.jsonData(), std::nullopt);
    command.paths = {"/a", "/b"};

    command.targetPath = "/dest";
    command.appKind = OpenAppKind::editor;
    command.renamePresetID = "R";
    command.syncPresetID = "S";
    command.referenceKind = ReferenceCopyKind::markdown;
    auto decoded = VTCommand::fromJSONData(command.jsonData().value());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, command);
    EXPECT_NE(command.jsonData()->find(R"("appKind":2)"), std::string::npos);
    command.targetPath = "/dest\xc3";
    EXPECT_EQ(command.jsonData(), std::nullopt);

    // Paths left out on the way travel as a count, written only when there are any.
    VTCommand tool = makeCommand(VTCommand::Verb::batchRename, Date::fromUnix(1735689600));
    tool.leftOutPathCount = 3;
    EXPECT_EQ(tool.jsonData(),
              R"({"id":"ID-1","verb":"batchRename","paths":["/a","/b"],"createdAt":757382400.0,)"
              R"("leftOutPathCount":3})");
    EXPECT_EQ(VTCommand::fromJSONData(*tool.jsonData()), tool);
}

TEST(VTCommand, RelativePathsAreTheOnesWithoutALeadingSlash) {
    VTCommand command = makeCommand(VTCommand::Verb::moveToTrash, Date::fromUnix(1));
    EXPECT_TRUE(command.relativePaths().empty());
    command.paths = {"/a", "victim.txt", "", "../../x/r.txt", "/b/../c", "~/d"};
    command.targetPath = "Docs";
    EXPECT_EQ(command.relativePaths(),
              (std::vector<std::string>{"victim.txt", "", "../../x/r.txt", "~/d", "Docs"}));
    // A Shelf set's id is not a path.
    command.verb = VTCommand::Verb::reopenWorkspace;
    command.paths = {};
    command.targetPath = "6F1C0A52-0D0B-4E8A-9C55-3F0E7B9E1D11";
    EXPECT_TRUE(command.relativePaths().empty());
}

TEST(VTCommand, DecodingRules) {
    struct Case {
        const char* json;
        bool readable;
    };
    const Case cases[] = {
        {R"({"id":"x","verb":"ping","paths":[],"createdAt":1})", true},
        {R"({"id":"x","verb":"ping","paths":[],"createdAt":1,"targetPath":null})", true},
        {R"({"id":"x","verb":"ping","paths":[],"createdAt":1,"appKind":0})", true},
        {R"({"id":"x","verb":"ping","paths":["\/tmp\/a"],"createdAt":1})", true},
        {R"({})", false},
        {R"({"id":"x","verb":"pong","paths":[],"createdAt":1})", false},
        {R"({"id":"x","verb":"ping","paths":[],"createdAt":1,"appKind":3})", false},
        {R"({"id":"x","verb":"ping","paths":[],"createdAt":1,"appKind":-1})", false},
        {R"({"id":"x","verb":"ping","paths":[],"createdAt":1,"referenceKind":"url"})", false},
        {R"({"verb":"ping","paths":[],"createdAt":1})", false},
        {R"({"id":"x","verb":"ping","createdAt":1})", false},
        {R"({"id":"x","verb":"ping","paths":[]})", false},
        {R"({"id":"x","verb":"ping","paths":[1],"createdAt":1})", false},
        {R"([1,2])", false},
        {"", false},
        {R"({"id":"x","verb":"editTags","paths":[],"createdAt":1,"leftOutPathCount":2})", true},
        {R"({"id":"x","verb":"editTags","paths":[],"createdAt":1,"leftOutPathCount":-1})", false},
        {R"({"id":"x","verb":"editTags","paths":[],"createdAt":1,"leftOutPathCount":1.5})", false},
        {R"({"id":"x","verb":"editTags","paths":[],"createdAt":1,"leftOutPathCount":"2"})", false},
        {R"({"id":"x","verb":"editTags","paths":[],"createdAt":1,"leftOutPathCount":4294967296})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VTCommand::fromJSONData(c.json).has_value(), c.readable) << c.json;

    auto withNull =
        VTCommand::fromJSONData(R"({"id":"x","verb":"ping","paths":[],"createdAt":1,"targetPath":null})");
    auto without = VTCommand::fromJSONData(R"({"id":"x","verb":"ping","paths":[],"createdAt":1})");
    ASSERT_TRUE(withNull && without);
    EXPECT_EQ(*withNull, *without);
    EXPECT_EQ(withNull->targetPath, std::nullopt);
}

TEST(VTCommand, QueueFileNameUsesThe1970ClockZeroPadded) {
    VTCommand command = makeCommand(VTCommand::Verb::ping, Date::fromUnix(1735689600), "ABC");
    EXPECT_EQ(CommandIO::queueFileName(command), "0001735689600.000000-ABC.json");
    command.createdAt = Date::fromUnix(12.5);
    EXPECT_EQ(CommandIO::queueFileName(command), "0000000000012.500000-ABC.json");
}

} // namespace
} // namespace veltrip
