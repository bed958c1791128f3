/*
 * Checks how a kind of app is turned into a program to start, its arguments and its working
 * directory. The environment and the test for an executable are both passed in, so the choice runs
 * against a made-up PATH and a made-up set of installed programs, and nothing is launched. A table
 * covers the choice of program alone; the tests after it cover the whole plan, which builds on
 * that choice. The last two read the real process environment and the list of editor names.
 */
#include "NamedCase.h"

#include "VeltripCore/Destinations/OpenAppLauncher.h"

#include <gtest/gtest.h>

#include <set>

using namespace veltrip;
using OpenAppLauncher::Environment;
using OpenAppLauncher::LaunchPlan;

namespace {

using veltrip::testing::PrintTo;

// A file system that holds exactly these executables.
OpenAppLauncher::IsExecutable installed(std::set<std::string> programs) {
    // The set is moved into the lambda, so the predicate owns it and can outlive this call. Paths
    // are compared as whole strings: "bin/xterm" matches if it is asked for in just that form,
    // which is what lets the table show that relative paths are refused.
    return [programs = std::move(programs)](const std::string& path) { return programs.count(path) > 0; };
}

// One row of the table. The executables often include programs that must lose, so a row proves the
// order of preference and not just that something was found; an expected nullopt means that
// nothing installed can stand for the kind.
struct ProgramCase {
    const char* name;
    OpenAppKind kind;
    Environment environment;
    std::set<std::string> executables;
    std::optional<std::string> expected;
};

class InstalledProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(InstalledProgramTest, ChoosesTheProgramThatStandsForTheKind) {
    const ProgramCase& c = GetParam();
    EXPECT_EQ(OpenAppLauncher::installedProgram(c.kind, c.environment, installed(c.executables)), c.expected);
}

// Three PATH entries and no TERMINAL variable, so the built-in candidates decide.
const Environment usual{"/usr/local/bin:/usr/bin:/bin", std::nullopt};

// The candidate's name outranks its place in PATH: x-terminal-emulator in /bin, the last entry,
// beats gnome-terminal in /usr/bin, and konsole in /usr/bin beats kitty in the earlier
// /usr/local/bin. PATH order settles it just between copies of one name, as with the two xterm
// files. In the rows about relative paths, the relative names are listed as executables on
// purpose: they would be chosen if the launcher ever asked for them.
INSTANTIATE_TEST_SUITE_P(
    Table, InstalledProgramTest,
    ::testing::Values(
        ProgramCase{"TerminalVariableFirst",
                    OpenAppKind::terminal,
                    {"/usr/bin", "kitty"},
                    {"/usr/bin/kitty", "/usr/bin/x-terminal-emulator"},
                    "/usr/bin/kitty"},
        ProgramCase{"TerminalVariableAsAbsolutePath",
                    OpenAppKind::terminal,
                    {"/usr/bin", "/opt/term/bin/myterm"},
                    {"/opt/term/bin/myterm", "/usr/bin/xterm"},
                    "/opt/term/bin/myterm"},
        ProgramCase{"TerminalVariableNotInstalledFallsBack",
                    OpenAppKind::terminal,
                    {"/usr/bin", "nosuchterm"},
                    {"/usr/bin/x-terminal-emulator"},
                    "/usr/bin/x-terminal-emulator"},
        ProgramCase{"TerminalVariableRelativePathRefused",
                    OpenAppKind::terminal,
                    {"/usr/bin", "bin/term"},
                    {"bin/term", "/usr/bin/xterm"},
                    "/usr/bin/xterm"},
        ProgramCase{"EmptyTerminalVariableIgnored",
                    OpenAppKind::terminal,
                    {"/usr/bin", ""},
                    {"/usr/bin/konsole"},
                    "/usr/bin/konsole"},
        ProgramCase{"AlternativeBeforeCommonTerminals",
                    OpenAppKind::terminal,
                    usual,
                    {"/usr/bin/gnome-terminal", "/bin/x-terminal-emulator"},
                    "/bin/x-terminal-emulator"},
        ProgramCase{"CommonTerminalsInOrder",
                    OpenAppKind::terminal,
                    usual,
                    {"/usr/bin/xterm", "/usr/bin/konsole", "/usr/local/bin/kitty"},
                    "/usr/bin/konsole"},
        ProgramCase{"EarlierPathEntryWins",
                    OpenAppKind::terminal,
                    usual,
                    {"/usr/bin/xterm", "/usr/local/bin/xterm"},
                    "/usr/local/bin/xterm"},
        ProgramCase{"NoTerminal", OpenAppKind::terminal, usual, {"/usr/bin/code"}, std::nullopt},
        ProgramCase{"EmptyAndRelativePathEntriesSkipped",
                    OpenAppKind::terminal,
                    {":.:bin:/usr/bin", std::nullopt},
                    {"xterm", "./xterm", "bin/xterm", "/usr/bin/xterm"},
                    "/usr/bin/xterm"},
        ProgramCase{"EmptyPath", OpenAppKind::editor, {"", std::nullopt}, {"/usr/bin/code"}, std::nullopt},
        ProgramCase{"ITermNeverInstalled",
                    OpenAppKind::iterm,
                    usual,
                    {"/usr/bin/iterm", "/usr/bin/iterm2", "/usr/bin/xterm"},
                    std::nullopt},
        ProgramCase{"EditorCandidatesInOrder",
                    OpenAppKind::editor,
                    usual,
                    {"/usr/bin/subl", "/usr/bin/cursor", "/usr/bin/zed"},
                    "/usr/bin/cursor"},
        ProgramCase{"VisualStudioCodeFirst",
                    OpenAppKind::editor,
                    usual,
                    {"/usr/bin/subl", "/usr/bin/code"},
                    "/usr/bin/code"},
        ProgramCase{"ZedUnderItsPackagedName",
                    OpenAppKind::editor,
                    usual,
                    {"/usr/bin/zed", "/usr/bin/zeditor"},
                    "/usr/bin/zeditor"},
        ProgramCase{
            "ZedUnderItsOwnName", OpenAppKind::editor, usual, {"/usr/local/bin/zed"}, "/usr/local/bin/zed"},
        ProgramCase{"NoEditorForBBEdit", OpenAppKind::editor, usual, {"/usr/bin/bbedit"}, std::nullopt},
        ProgramCase{"TerminalVariableDoesNotMakeAnEditor",
                    OpenAppKind::editor,
                    {"/usr/bin", "code"},
                    {"/usr/bin/xterm"},
                    std::nullopt}),
    veltrip::testing::CaseName{});

TEST(OpenAppLauncherTest, KnownTerminalsOpenTheirWindowInTheFolder) {
    // Naming the terminal in TERMINAL and installing that one program in /usr/bin forces the
    // choice, so what differs between the calls below is the arguments.
    const auto plan = [](const std::string& terminal, const std::string& folder) {
        return OpenAppLauncher::plan(OpenAppKind::terminal, folder, {"/usr/bin", terminal},
                                     installed({"/usr/bin/" + terminal}));
    };
    // The folder is part of a single argument and its space is not quoted, since the arguments are
    // a list and not a shell line. The third field is the working directory, which is the folder
    // too.
    EXPECT_EQ(
        plan("gnome-terminal", "/home/u/My Docs"),
        (LaunchPlan{"/usr/bin/gnome-terminal", {"--working-directory=/home/u/My Docs"}, "/home/u/My Docs"}));
    EXPECT_EQ(plan("konsole", "/w"), (LaunchPlan{"/usr/bin/konsole", {"--workdir", "/w"}, "/w"}));
    EXPECT_EQ(plan("kitty", "/w"), (LaunchPlan{"/usr/bin/kitty", {"--directory", "/w"}, "/w"}));
    EXPECT_EQ(plan("wezterm", "/w"), (LaunchPlan{"/usr/bin/wezterm", {"start", "--cwd", "/w"}, "/w"}));
    // Unknown terminals and the alternative get no arguments: they start in their working directory.
    EXPECT_EQ(plan("x-terminal-emulator", "/w"), (LaunchPlan{"/usr/bin/x-terminal-emulator", {}, "/w"}));
    EXPECT_EQ(plan("myterm", "/w"), (LaunchPlan{"/usr/bin/myterm", {}, "/w"}));
}

TEST(OpenAppLauncherTest, EditorsGetTheFolderAsTheirOneArgument) {
    // The folder holds a space, a quote and a $(...) to show that it reaches the editor byte for
    // byte, with no shell quoting added.
    const auto plan =
        OpenAppLauncher::plan(OpenAppKind::editor, "/src/it's $(here)", usual, installed({"/usr/bin/code"}));
    EXPECT_EQ(plan, (LaunchPlan{"/usr/bin/code", {"/src/it's $(here)"}, "/src/it's $(here)"}));
}

// A relative folder that begins with a dash would be parsed as a switch by the program. Putting
// "./" in front names the same folder and no longer starts with a dash: "-e" becomes "./-e", even
// where it follows --workdir.
TEST(OpenAppLauncherTest, AFolderArgumentNeverReadsAsAnOption) {
    const auto editor =
        OpenAppLauncher::plan(OpenAppKind::editor, "--new-window", usual, installed({"/usr/bin/subl"}));
    // Stops here when there is no plan, because the next line dereferences it.
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->arguments, std::vector<std::string>{"./--new-window"});
    const auto terminal =
        OpenAppLauncher::plan(OpenAppKind::terminal, "-e", usual, installed({"/usr/bin/konsole"}));
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->arguments, (std::vector<std::string>{"--workdir", "./-e"}));
}

TEST(OpenAppLauncherTest, NothingInstalledGivesNoPlan) {
    // Without a program the plan itself is empty, rather than a plan with an empty path. An
    // installed xterm does not stand in for the iterm kind.
    EXPECT_FALSE(OpenAppLauncher::plan(OpenAppKind::editor, "/w", usual, installed({})));
    EXPECT_FALSE(OpenAppLauncher::plan(OpenAppKind::iterm, "/w", usual, installed({"/usr/bin/xterm"})));
}

TEST(OpenAppLauncherTest, EnvironmentReadsPathAndTerminal) {
    ::setenv("PATH", "/a:/b", 1);
    ::setenv("TERMINAL", "foot", 1);
    // The call after unsetenv must give nullopt, so an unset TERMINAL is kept apart from one that
    // is set but empty.
    EXPECT_EQ(Environment::current(), (Environment{"/a:/b", "foot"}));
    ::unsetenv("TERMINAL");
    EXPECT_EQ(Environment::current(), (Environment{"/a:/b", std::nullopt}));
}

// The names Settings shows are the editors that can stand for the tool here, in the order tried.
TEST(OpenAppLauncherTest, NamesOnlyTheEditorsWithALinuxProgram) {
    // This order has to agree with the order of the editor candidates in the table above, where
    // code comes before cursor and subl.
    EXPECT_EQ(OpenAppLauncher::editorNames(), "VS Code, Cursor, Sublime Text, Zed");
}

} // namespace
