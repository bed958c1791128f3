/*
 * Checks the command record that goes through the queue: its verbs, its JSON form, which paths
 * count as relative, and the name of its queue file. Most tests start from makeCommand, change a
 * few fields, and compare the written text or the command read back from it. Reading is all or
 * nothing: fromJSONData gives a complete command or no value. Paths may hold any bytes, so a
 * second, percent-escaped form is written beside the readable one when it is needed.
 */
#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/VTCommand.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

// The five empty values are the optional fields, which tests set by name afterwards. The fixed id
// keeps the expected JSON and file names predictable.
VTCommand makeCommand(VTCommand::Verb verb, Date createdAt, std::string id = "ID-1") {
    return VTCommand(verb, {"/a", "/b"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::move(id), createdAt);
}

TEST(VTCommand, EveryVerbTextRoundTripsAndUnknownTextsAreRejected) {
    // Casting the counter works only while the verbs are numbered from 0 without gaps and
    // verbCount matches them.
    for (int i = 0; i < VTCommand::verbCount; ++i) {
        auto verb = static_cast<VTCommand::Verb>(i);
        EXPECT_EQ(fromString<VTCommand::Verb>(toString(verb)), verb);
    }
    EXPECT_EQ(toString(VTCommand::Verb::copyCdCommand), "copyCdCommand");
    EXPECT_EQ(fromString<VTCommand::Verb>("CopyCdCommand"), std::nullopt);
}

TEST(VTCommand, JsonLeavesOutUnsetOptionalsAndWritesAppKindAsNumber) {
    VTCommand command = makeCommand(VTCommand::Verb::openHere, Date::fromUnix(1735689600));
    // The keys come in alphabetical order, and the date is in seconds since 2001: 1735689600 -
    // 978307200 = 757382400.
    EXPECT_EQ(command.jsonData(),
              R"({"createdAt":757382400.0,"id":"ID-1","paths":["/a","/b"],"verb":"openHere"})");

    command.targetPath = "/dest";
    command.appKind = OpenAppKind::editor;
    command.renamePresetID = "R";
    command.syncPresetID = "S";
    command.referenceKind = ReferenceCopyKind::markdown;
    // With the optional fields set, a field lost in writing or reading would break the equality
    // below.
    auto decoded = VTCommand::fromJSONData(command.jsonData());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, command);
    EXPECT_NE(command.jsonData().find(R"("appKind":2)"), std::string::npos);
}

// A file name is bytes: the queue carries one that is not UTF-8 exactly, beside the form a reader
// that knows no better would show, and a record written before the bytes keys existed reads as ever.
TEST(VTCommand, PathsThatAreNotUtf8TravelByTheirBytes) {
    VTCommand command = makeCommand(VTCommand::Verb::moveToFavorite, Date::fromUnix(1735689600));
    // Four kinds of path: a stray byte, plain text, a literal percent sign next to a cut-off
    // sequence, and valid text that is not ASCII.
    command.paths = {"/Docs/bad\xff.txt", "/Docs/good1.txt", "/Docs/%41 \xc3", "/Docs/caf\xc3\xa9"};
    command.targetPath = "/Odd\xfe";
    const std::string json = command.jsonData();
    const std::string shown = "\"paths\":[\"/Docs/bad\xef\xbf\xbd.txt\",\"/Docs/good1.txt\",\"/Docs/%41 "
                              "\xef\xbf\xbd\",\"/Docs/caf\xc3\xa9\"]";
    EXPECT_NE(json.find(shown), std::string::npos) << json;
    // One bad path puts the whole list into the bytes form, good paths included, so both lists
    // keep the same length and order. The percent sign is escaped too: "%41" becomes "%2541",
    // otherwise it would read back as "A".
    EXPECT_NE(json.find(R"("pathsBytes":["/Docs/bad%FF.txt","/Docs/good1.txt","/Docs/%2541 %C3",)"
                        R"("/Docs/caf%C3%A9"])"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("targetPathBytes":"/Odd%FE")"), std::string::npos) << json;
    // The readable form has lost the odd bytes, so this equality holds only if reading prefers the
    // bytes keys.
    EXPECT_EQ(VTCommand::fromJSONData(json), command);

    // UTF-8 paths are written once, as before.
    command.paths = {"/Docs/café"};
    command.targetPath = "/Docs";
    EXPECT_EQ(command.jsonData().find("Bytes"), std::string::npos);
    EXPECT_EQ(VTCommand::fromJSONData(command.jsonData()), command);

    // This record has no bytes keys and carries one key that is not a field of the command. It is
    // still read, and its path comes from the plain list.
    const auto older = VTCommand::fromJSONData(
        R"({"id":"x","verb":"editTags","paths":["/a"],"createdAt":1,"leftOutPathCount":2})");
    ASSERT_TRUE(older);
    EXPECT_EQ(older->paths, std::vector<std::string>{"/a"});
}

TEST(VTCommand, RelativePathsAreTheOnesWithoutALeadingSlash) {
    VTCommand command = makeCommand(VTCommand::Verb::moveToTrash, Date::fromUnix(1));
    EXPECT_TRUE(command.relativePaths().empty());
    // Only the first character decides: "/b/../c" passes although it climbs, while "~/d" and the
    // empty path count as relative. A relative target is listed after the paths.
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
    // Null counts as unset, but a value of the wrong type or out of range spoils the whole record:
    // appKind runs from 0 to 2. The plain list of paths is required even when pathsBytes is given,
    // and an escape needs two digits, so "%F" is refused.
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
        {R"({"id":"x","verb":"ping","paths":[],"pathsBytes":["%FF"],"createdAt":1})", true},
        {R"({"id":"x","verb":"ping","pathsBytes":["%FF"],"createdAt":1})", false},
        {R"({"id":"x","verb":"ping","paths":[],"pathsBytes":["%F"],"createdAt":1})", false},
        {R"({"id":"x","verb":"ping","paths":[],"pathsBytes":"%FF","createdAt":1})", false},
        {R"({"id":"x","verb":"ping","paths":[],"targetPathBytes":7,"createdAt":1})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VTCommand::fromJSONData(c.json).has_value(), c.readable) << c.json;

    auto withNull =
        VTCommand::fromJSONData(R"({"id":"x","verb":"ping","paths":[],"createdAt":1,"targetPath":null})");
    auto without = VTCommand::fromJSONData(R"({"id":"x","verb":"ping","paths":[],"createdAt":1})");
    // Both are dereferenced below, so the test has to stop here if either is missing.
    ASSERT_TRUE(withNull && without);
    EXPECT_EQ(*withNull, *without);
    EXPECT_EQ(withNull->targetPath, std::nullopt);
}

TEST(VTCommand, QueueFileNameUsesThe1970ClockZeroPadded) {
    VTCommand command = makeCommand(VTCommand::Verb::ping, Date::fromUnix(1735689600), "ABC");
    // Thirteen digits, a point and six decimals give a fixed width, so sorting the names as text
    // sorts them by time. The id follows and keeps apart two commands of the same moment.
    EXPECT_EQ(CommandIO::queueFileName(command), "0001735689600.000000-ABC.json");
    command.createdAt = Date::fromUnix(12.5);
    EXPECT_EQ(CommandIO::queueFileName(command), "0000000000012.500000-ABC.json");
}

} // namespace
} // namespace veltrip
