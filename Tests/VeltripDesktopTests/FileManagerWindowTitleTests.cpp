/*
 * Checks how a folder is read out of a file manager window's title, and how a program or process
 * is matched to a file manager kind. A first table looks at the likeliest reading of a title
 * alone. A second adds a pretended disk, since a title can have more than one reading and the
 * folders that exist decide between them. When the outcome is no folder, the result can say what
 * the window shows instead, such as the trash or search results.
 */
#include "NamedCase.h"

#include "VeltripCore/SetupHealth/FileManagerKind.h"
#include "VeltripDesktop/FileManagerWindowTitle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::PrintTo;

// A title and the folder it should name. No value covers both titles without a path and kinds
// whose titles are not used for this, such as caja and gnomeFiles, even when a path can be seen in
// them.
struct TitleCase {
    const char* name;
    FileManagerKind kind;
    const char* title;
    std::optional<std::string> folder;
};

class FileManagerWindowTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(FileManagerWindowTitleTest, FindsTheFullPathWhereTheKindWritesIt) {
    const TitleCase& c = GetParam();
    // The readings come likeliest first, so the front one is compared. For "/home/ann/a — b —
    // Dolphin" it is "/home/ann/a — b": the last separator is the one that counts, and the earlier
    // one belongs to the folder's name.
    const auto readings = FileManagerWindowTitle::folders(c.kind, c.title);
    EXPECT_EQ(readings.empty() ? std::nullopt : std::optional(readings.front()), c.folder);
    // Against a disk without the folder, the likelier reading is still what the title names.
    EXPECT_EQ(FileManagerWindowTitle::read(c.kind, c.title, [](const std::string&) { return false; }).folder,
              c.folder);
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
        // Not Dolphin's separator: a folder whose name ends in "Dolphin", which gets no name added.
        TitleCase{"DolphinHyphenOnly", FileManagerKind::dolphin, "/home/ann/work - Dolphin",
                  "/home/ann/work - Dolphin"},
        TitleCase{"CajaTellsNoFolder", FileManagerKind::caja, "/home/ann/work - Caja", std::nullopt},
        TitleCase{"GnomeFilesTellsOverTheBus", FileManagerKind::gnomeFiles, "/home/ann - x", std::nullopt},
        TitleCase{"UnknownFileManager", FileManagerKind::other, "work - /home/ann/work", std::nullopt}),
    testing::CaseName{});

// Dolphin's toolkit leaves its name off a title that already ends with it: the folder "y — Dolphin"
// is titled as "y" is. Thunar adds its name to every title; Nemo writes the name before the path.
struct ReadingCase {
    const char* name;
    FileManagerKind kind;
    const char* title;
    // The folders that exist for this case; paths outside the list count as absent.
    std::vector<std::string> onDisk;
    std::optional<std::string> folder;
    // In this table it has a value exactly when folder has none. For twoFolders it carries both
    // candidates, the shorter first; for trash and searchResults the list is empty.
    std::optional<FolderlessView> folderless;
};

class FileManagerWindowTitleReadingTest : public ::testing::TestWithParam<ReadingCase> {};

// With one Dolphin title, "/t/y — Dolphin", the disk alone changes the answer: with only /t/y
// there it is /t/y, with only "/t/y — Dolphin" there it is that folder, and with both there
// neither is chosen.
TEST_P(FileManagerWindowTitleReadingTest, TakesTheReadingThatIsAFolderAndNoneWhenTwoAre) {
    const ReadingCase& c = GetParam();
    // The callback answers the question of what is on disk by an exact comparison with the list,
    // so the test needs no real folders.
    const auto reading = FileManagerWindowTitle::read(c.kind, c.title, [&](const std::string& path) {
        return std::find(c.onDisk.begin(), c.onDisk.end(), path) != c.onDisk.end();
    });
    EXPECT_EQ(reading.folder, c.folder);
    EXPECT_EQ(reading.folderless, c.folderless);
}

// Two existing folders are ambiguous only for Dolphin here. Thunar loses exactly one ending, so
// "/t/z - Thunar - Thunar" is "/t/z - Thunar" even though /t/z exists. Nemo repeats the name ahead
// of the path, so in "n - Nemo - /t/n - Nemo" the leading "n - Nemo" tells that the path ends in
// "n - Nemo" and not in n.
INSTANTIATE_TEST_SUITE_P(Table, FileManagerWindowTitleReadingTest,
                         ::testing::Values(ReadingCase{"DolphinBothFolders",
                                                       FileManagerKind::dolphin,
                                                       "/t/y \u2014 Dolphin",
                                                       {"/t/y", "/t/y \u2014 Dolphin"},
                                                       std::nullopt,
                                                       FolderlessView{FolderlessView::Kind::twoFolders,
                                                                      {"/t/y", "/t/y \u2014 Dolphin"}}},
                                           ReadingCase{"DolphinOnlyTheSuffixedFolder",
                                                       FileManagerKind::dolphin,
                                                       "/t/y \u2014 Dolphin",
                                                       {"/t/y \u2014 Dolphin"},
                                                       "/t/y \u2014 Dolphin",
                                                       std::nullopt},
                                           ReadingCase{"DolphinOnlyThePlainFolder",
                                                       FileManagerKind::dolphin,
                                                       "/t/y \u2014 Dolphin",
                                                       {"/t/y"},
                                                       "/t/y",
                                                       std::nullopt},
                                           ReadingCase{"DolphinNameEndingInItsName",
                                                       FileManagerKind::dolphin,
                                                       "/t/xDolphin",
                                                       {"/t/xDolphin"},
                                                       "/t/xDolphin",
                                                       std::nullopt},
                                           ReadingCase{"DolphinTrash",
                                                       FileManagerKind::dolphin,
                                                       "trash:/ \u2014 Dolphin",
                                                       {},
                                                       std::nullopt,
                                                       FolderlessView{FolderlessView::Kind::trash, {}}},
                                           ReadingCase{
                                               "DolphinSearch",
                                               FileManagerKind::dolphin,
                                               "Search for x \u2014 Dolphin",
                                               {},
                                               std::nullopt,
                                               FolderlessView{FolderlessView::Kind::searchResults, {}}},
                                           ReadingCase{"ThunarAddsItsNameAlways",
                                                       FileManagerKind::thunar,
                                                       "/t/z - Thunar - Thunar",
                                                       {"/t/z", "/t/z - Thunar"},
                                                       "/t/z - Thunar",
                                                       std::nullopt},
                                           ReadingCase{"ThunarPlain",
                                                       FileManagerKind::thunar,
                                                       "/t/z - Thunar",
                                                       {"/t/z", "/t/z - Thunar"},
                                                       "/t/z",
                                                       std::nullopt},
                                           ReadingCase{"NemoNameBeforeThePath",
                                                       FileManagerKind::nemo,
                                                       "n - Nemo - /t/n - Nemo",
                                                       {"/t/n", "/t/n - Nemo"},
                                                       "/t/n - Nemo",
                                                       std::nullopt}),
                         testing::CaseName{});

// Program names map onto kinds here by the bare name, without a directory, and a name that is not
// known gives other rather than an error.
TEST(FileManagerKindTest, TellsTheFileManagersByTheirProgramNames) {
    EXPECT_EQ(fileManagerKindOfProgram("nautilus"), FileManagerKind::gnomeFiles);
    EXPECT_EQ(fileManagerKindOfProgram("nemo"), FileManagerKind::nemo);
    // The bus starts Thunar as /usr/bin/Thunar, a user as thunar.
    EXPECT_EQ(fileManagerKindOfProgram("Thunar"), FileManagerKind::thunar);
    EXPECT_EQ(fileManagerKindOfProgram("thunar"), FileManagerKind::thunar);
    EXPECT_EQ(fileManagerKindOfProgram("dolphin"), FileManagerKind::dolphin);
    EXPECT_EQ(fileManagerKindOfProgram("caja"), FileManagerKind::caja);
    // The whole name has to match: starting with nemo is not enough.
    EXPECT_EQ(fileManagerKindOfProgram("nemo-desktop"), FileManagerKind::other);
    // The process asked about is the test program itself, which is no file manager, so a live
    // process with an unknown name gives other.
    EXPECT_EQ(fileManagerKindOfProcess(::getpid()), FileManagerKind::other);
    // Process id 0 names no process whose program could be looked up, and it too must give other
    // instead of failing.
    EXPECT_EQ(fileManagerKindOfProcess(0), FileManagerKind::other);
}

} // namespace
} // namespace veltrip
