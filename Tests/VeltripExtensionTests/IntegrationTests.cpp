/*
 * Runs the real menu program with its install and uninstall options and inspects the files it
 * leaves under the temporary home for Nautilus, Nemo, Dolphin and Thunar. One test seeds entries
 * of the user's own, installs twice, checks the written commands and texts, then uninstalls and
 * expects the user's entries back untouched. The other gives the program a Thunar file it cannot
 * parse. The checks work on exact text, so a changed option, quote or line end in an installed
 * entry shows up here.
 */
#include "ProgramPaths.h"
#include "TempHome.h"

#include "VeltripExtension/VTFinderSync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace veltrip {
namespace {

using testing::runProcess;

class IntegrationTest : public testing::TempHome {
protected:
    std::string data(const std::string& relative) { return path("home/.local/share/" + relative); }
    std::string config(const std::string& relative) { return path("home/.config/" + relative); }

    // The menu program installs the entries that run itself.
    testing::ProcessResult integration(const std::string& option) { return runProcess({extension, option}); }

    // Tests the owner's execute bit. A missing file gives false as well, so a true result also
    // proves that the entry was written.
    static bool executable(const std::string& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 && (info.st_mode & S_IXUSR);
    }

    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t found = 0;
        // The search resumes one character after each hit, so overlapping matches count: "aa" is
        // found twice in "aaa".
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    }

    const std::string extension = VELTRIP_EXTENSION_BINARY;
};

TEST_F(IntegrationTest, InstallsEveryFileManagersEntryForTheUserAndRemovesThemAgain) {
    // Compared byte for byte after the uninstall, so the tabs and line ends matter as much as the
    // elements.
    const std::string userAction =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
        "\t<icon>utilities-terminal</icon>\n\t<name>Open Terminal Here</name>\n"
        "\t<unique-id>1234-1</unique-id>\n\t<command>exo-open --launch TerminalEmulator</command>\n"
        "</action>\n</actions>\n";
    writeFile(config("Thunar/uca.xml"), userAction);
    writeFile(data("nemo/actions/mine.nemo_action"), "[Nemo Action]\nName=Mine\n");

    // The second round meets the files of the first, so installing must succeed over its own
    // entries and not add to them.
    for (int round = 0; round < 2; ++round) {
        const auto installed = integration("--install-integration");
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
    }

    const std::string script = readFile(data("nautilus/scripts/Veltrip"));
    // The closing quote and line end right after the path show that the script passes no arguments
    // on the command line.
    EXPECT_NE(script.find("exec \"" + extension + "\"\n"), std::string::npos) << script;
    EXPECT_TRUE(executable(data("nautilus/scripts/Veltrip")));

    const std::string name = "Name=" + VTFinderSync::toolbarItemName() + "\n";
    const std::string comment = "Comment=" + VTFinderSync::menuEntryComment() + "\n";
    const std::string items = readFile(data("nemo/actions/veltrip.nemo_action"));
    EXPECT_NE(items.find(name), std::string::npos);
    EXPECT_NE(items.find(comment), std::string::npos);
    // Nemo puts the parent folder in place of %P and the selected files in place of %F. The paths
    // stand after --, where the menu program expects them.
    EXPECT_NE(items.find("Exec=" + extension + " --kind items --target %P -- %F\n"), std::string::npos)
        << items;
    const std::string background = readFile(data("nemo/actions/veltrip-background.nemo_action"));
    // The line must end after %P: a click on the background has a folder but no selection to pass.
    EXPECT_NE(background.find("Exec=" + extension + " --kind container --target %P\n"), std::string::npos);
    EXPECT_NE(background.find(comment), std::string::npos);

    const std::string dolphin = readFile(data("kio/servicemenus/veltrip.desktop"));
    EXPECT_NE(dolphin.find(name), std::string::npos);
    EXPECT_NE(dolphin.find(comment), std::string::npos);
    EXPECT_NE(dolphin.find("Exec=" + extension + " --kind items -- %F\n"), std::string::npos) << dolphin;
    // KDE expects a service menu in the user's own folder to be marked executable, so the right
    // text alone is not enough.
    EXPECT_TRUE(executable(data("kio/servicemenus/veltrip.desktop")));

    EXPECT_TRUE(exists(data("icons/hicolor/scalable/apps/veltrip-shelf.svg")));

    // Installing twice leaves one Veltrip action beside the user's own.
    const std::string thunar = readFile(config("Thunar/uca.xml"));
    EXPECT_EQ(count(thunar, "<unique-id>com.olvane.veltrip.Extension</unique-id>"), 1u) << thunar;
    EXPECT_NE(thunar.find("<unique-id>1234-1</unique-id>"), std::string::npos);
    // Thunar's entry passes --kind auto, which leaves the program to tell the shown folder from a
    // selected item.
    EXPECT_NE(thunar.find("<command>" + extension + " --kind auto -- %F</command>"), std::string::npos);
    EXPECT_NE(thunar.find("<description>" + VTFinderSync::menuEntryComment() + "</description>"),
              std::string::npos);

    const auto removed = integration("--uninstall-integration");
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    for (const char* file :
         {"nautilus/scripts/Veltrip", "nemo/actions/veltrip.nemo_action",
          "nemo/actions/veltrip-background.nemo_action", "kio/servicemenus/veltrip.desktop",
          "icons/hicolor/scalable/apps/veltrip-shelf.svg"})
        EXPECT_FALSE(exists(data(file))) << file;
    EXPECT_TRUE(exists(data("nemo/actions/mine.nemo_action")));
    // Removing the Veltrip action must restore the user's file exactly, not merely keep the user's
    // action in it.
    EXPECT_EQ(readFile(config("Thunar/uca.xml")), userAction);
}

// An unreadable Thunar list is skipped with a message, not treated as a failure: the exit code
// stays 0, the file keeps its content and the Nautilus script is still installed.
TEST_F(IntegrationTest, LeavesAThunarFileItCannotReadAlone) {
    writeFile(config("Thunar/uca.xml"), "not xml at all\n");
    const auto result = integration("--install-integration");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("uca.xml is not a list of Thunar actions; left as it is, Thunar skipped"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(readFile(config("Thunar/uca.xml")), "not xml at all\n");
    EXPECT_TRUE(exists(data("nautilus/scripts/Veltrip")));
}

} // namespace
} // namespace veltrip
