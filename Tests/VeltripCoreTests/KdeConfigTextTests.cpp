/*
 * Checks reading and writing one yes-or-no setting in the text of a KDE configuration file. Both
 * tables use the same group and key: the first maps a text to the value read from it, the second
 * maps a text to the exact text after the value is set. The write test also reads its result back,
 * which ties the two halves together.
 */
#include "NamedCase.h"

#include "VeltripCore/SetupHealth/KdeConfigText.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using testing::PrintTo;

constexpr std::string_view group = "General";
constexpr std::string_view key = "ShowFullPathInTitlebar";

struct ReadCase {
    const char* name;
    const char* text;
    // Empty means that the text gives no usable answer, which is kept apart from an explicit
    // false: a missing key and the word "maybe" both read as empty.
    std::optional<bool> on;
};

class KdeConfigTextReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(KdeConfigTextReadTest, ReadsTheSettingOfItsGroupAsKdeDoes) {
    EXPECT_EQ(KdeConfigText::boolValue(GetParam().text, group, key), GetParam().on);
}

// A key counts only under its exact group header: [General][Sub] is a different group, and lines
// before the first header belong to none. Blanks around key and value are ignored, a block may
// appear more than once, and the last one decides, so false followed by true reads as true.
INSTANTIATE_TEST_SUITE_P(
    Table, KdeConfigTextReadTest,
    ::testing::Values(
        ReadCase{"On", "[General]\nShowFullPathInTitlebar=true\n", true},
        ReadCase{"Off", "[General]\nShowFullPathInTitlebar=false\n", false},
        ReadCase{"OtherWordsAndBlanks", "[General]\n ShowFullPathInTitlebar = Yes \n", true},
        ReadCase{"Numbers", "[General]\nShowFullPathInTitlebar=0", false},
        ReadCase{"NotAYesOrNo", "[General]\nShowFullPathInTitlebar=maybe\n", std::nullopt},
        ReadCase{"Absent", "[General]\nVersion=202\n", std::nullopt}, ReadCase{"EmptyFile", "", std::nullopt},
        ReadCase{"InAnotherGroup", "[MainWindow]\nShowFullPathInTitlebar=true\n[General]\nVersion=2\n",
                 std::nullopt},
        ReadCase{"InANestedGroup", "[General][Sub]\nShowFullPathInTitlebar=true\n", std::nullopt},
        ReadCase{"BeforeAnyGroup", "ShowFullPathInTitlebar=true\n[General]\n", std::nullopt},
        ReadCase{"Commented", "[General]\n#ShowFullPathInTitlebar=true\n", std::nullopt},
        ReadCase{"KeyThatStartsTheSame", "[General]\nShowFullPathInTitlebarX=true\n", std::nullopt},
        ReadCase{
            "LaterBlockWins",
            "[General]\nShowFullPathInTitlebar=false\n[A]\nx=1\n[General]\nShowFullPathInTitlebar=true\n",
            true}),
    testing::CaseName{});

struct WriteCase {
    const char* name;
    const char* before;
    const char* after;
};

class KdeConfigTextWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(KdeConfigTextWriteTest, SetsTheValueAndKeepsEveryOtherLine) {
    // The whole text is compared, so comments, blank lines, other groups and the order of lines
    // must survive the change.
    const std::string written = KdeConfigText::withValue(GetParam().before, group, key, "true");
    EXPECT_EQ(written, GetParam().after);
    // Guards against a write that the reader would not see. With the key in two [General] blocks,
    // changing just the first would still read as false, because the later block wins.
    EXPECT_EQ(KdeConfigText::boolValue(written, group, key), true);
}

// A missing key goes after the last setting of its group, ahead of the blank line that parts it
// from the next group. A missing group is added at the end after a blank line, or without one when
// the text is empty. A last line without a line feed gets one first, or the new key would run on
// into its value.
INSTANTIATE_TEST_SUITE_P(
    Table, KdeConfigTextWriteTest,
    ::testing::Values(
        WriteCase{"NoFile", "", "[General]\nShowFullPathInTitlebar=true\n"},
        WriteCase{"NoGroup", "[MainWindow]\nMenuBar=Disabled\n",
                  "[MainWindow]\nMenuBar=Disabled\n\n[General]\nShowFullPathInTitlebar=true\n"},
        WriteCase{"GroupWithoutTheKey",
                  "[General]\nVersion=202\nViewPropsTimestamp=2026,1,1\n\n[MainWindow]\nMenuBar=Disabled\n",
                  "[General]\nVersion=202\nViewPropsTimestamp=2026,1,1\nShowFullPathInTitlebar=true\n\n"
                  "[MainWindow]\nMenuBar=Disabled\n"},
        WriteCase{
            "KeyOff",
            "# mine\n[General]\nShowFullPathInTitlebar=false\nVersion=202\n[KFileDialog Settings]\nx=1\n",
            "# mine\n[General]\nShowFullPathInTitlebar=true\nVersion=202\n[KFileDialog Settings]\nx=1\n"},
        WriteCase{"KeyInTwoBlocks",
                  "[General]\nShowFullPathInTitlebar=false\n[A]\nShowFullPathInTitlebar=false\n[General]\n"
                  "ShowFullPathInTitlebar=false\n",
                  "[General]\nShowFullPathInTitlebar=true\n[A]\nShowFullPathInTitlebar=false\n[General]\n"
                  "ShowFullPathInTitlebar=true\n"},
        WriteCase{"LastLineWithoutLineFeed", "[General]\nVersion=202",
                  "[General]\nVersion=202\nShowFullPathInTitlebar=true\n"}),
    testing::CaseName{});

} // namespace
} // namespace veltrip
