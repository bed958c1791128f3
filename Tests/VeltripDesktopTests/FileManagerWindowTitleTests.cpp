#include "NamedCase.h"

#include "VeltripCore/SetupHealth/FileManagerKind.h"
#include "VeltripDesktop/FileManagerWindowTitle.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace veltrip {
namespace {

using testing::PrintTo;

struct TitleCase {
    const char* name;
    FileManagerKind kind;
    const char* title;
    std::optional<std::string> folder;
};

class FileManagerWindowTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(FileManagerWindowTitleTest, FindsTheFullPathWhereTheKindWritesIt) {
    const TitleCase& c = GetParam();
    EXPECT_EQ(FileManagerWindowTitle::folder(c.kind, c.title), c.folder);
}

// The titles as Nemo 5.6 and Thunar 4.18 write them with their full-path preference on and off.
INSTANTIATE_TEST_SUITE_P(
    Table, FileManagerWindowTitleTest,
    ::testing::Values(
        TitleCase{"NemoFullPath", FileManagerKind::nemo, "work - /home/ann/work", "/home/ann/work"},
        TitleCase{"NemoNameWithSeparator", FileManagerKind::nemo, "we(ird) - x - /home/ann/we(ird) - x",
                  "/home/ann/we(ird) - x"},
        TitleCase{"NemoRoot", FileManagerKind::nemo, "/ - /", "/"},
        TitleCase{"NemoPreferenceOff", FileManagerKind::nemo, "work", std::nullopt},
        TitleCase{"NemoRootPreferenceOff", FileManagerKind::nemo, "/", std::nullopt},
        TitleCase{"NemoNetworkPlace", FileManagerKind::nemo, "Network - network:///", std::nullopt},
        TitleCase{"ThunarFullPath", FileManagerKind::thunar, "/home/ann/work - Thunar", "/home/ann/work"},
        TitleCase{"ThunarPathWithSeparator", FileManagerKind::thunar, "/home/ann/a - b - Thunar",
                  "/home/ann/a - b"},
        TitleCase{"ThunarRoot", FileManagerKind::thunar, "/ - Thunar", "/"},
        TitleCase{"ThunarPreferenceOff", FileManagerKind::thunar, "work - Thunar", std::nullopt},
        TitleCase{"ThunarNoSuffix", FileManagerKind::thunar, "/home/ann/work", std::nullopt},
        TitleCase{"ThunarSuffixWithSlash", FileManagerKind::thunar, "/home/ann - x/y", std::nullopt},
        TitleCase{"DolphinFullPath", FileManagerKind::dolphin, "/home/ann/work \u2014 Dolphin",
                  "/home/ann/work"},
        TitleCase{"DolphinPathWithSeparator", FileManagerKind::dolphin, "/home/ann/a \u2014 b \u2014 Dolphin",
                  "/home/ann/a \u2014 b"},
        TitleCase{"DolphinPathWithHyphen", FileManagerKind::dolphin, "/home/ann/a - b \u2014 Dolphin",
                  "/home/ann/a - b"},
        TitleCase{"DolphinRoot", FileManagerKind::dolphin, "/ \u2014 Dolphin", "/"},
        TitleCase{"DolphinSettingOff", FileManagerKind::dolphin, "work \u2014 Dolphin", std::nullopt},
        TitleCase{"DolphinTrash", FileManagerKind::dolphin, "trash:/ \u2014 Dolphin", std::nullopt},
        TitleCase{"DolphinSearch", FileManagerKind::dolphin,
                  "Search results for \u201cx\u201d in /home/ann \u2014 Dolphin", std::nullopt},
        TitleCase{"DolphinHyphenOnly", FileManagerKind::dolphin, "/home/ann/work - Dolphin", std::nullopt},
        TitleCase{"CajaTellsNoFolder", FileManagerKind::caja, "/home/ann/work - Caja", std::nullopt},
        TitleCase{"GnomeFilesTellsOverTheBus", FileManagerKind::gnomeFiles, "/home/ann - x", std::nullopt},
        TitleCase{"UnknownFileManager", FileManagerKind::other, "work - /home/ann/work", std::nullopt}),
    testing::CaseName{});

TEST(FileManagerKindTest, TellsTheFileManagersByTheirProgramNames) {
    EXPECT_EQ(fileManagerKindOfProgram("nautilus"), FileManagerKind::gnomeFiles);
    EXPECT_EQ(fileManagerKindOfProgram("nemo"), FileManagerKind::nemo);
    // The bus starts Thunar as /usr/bin/Thunar, a user as thunar.
    EXPECT_EQ(fileManagerKindOfProgram("Thunar"), FileManagerKind::thunar);
    EXPECT_EQ(fileManagerKindOfProgram("thunar"), FileManagerKind::thunar);
    EXPECT_EQ(fileManagerKindOfProgram("dolphin"), FileManagerKind::dolphin);
    EXPECT_EQ(fileManagerKindOfProgram("caja"), FileManagerKind::caja);
    EXPECT_EQ(fileManagerKindOfProgram("nemo-desktop"), FileManagerKind::other);
    EXPECT_EQ(fileManagerKindOfProcess(::getpid()), FileManagerKind::other);
    EXPECT_EQ(fileManagerKindOfProcess(0), FileManagerKind::other);
}

} // namespace
} // namespace veltrip
