// The verbs that need no job of their own, through the delegate's dispatch.
#include "AppProcess.h"
#include "GuiTest.h"
#include "ReportingProgram.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/Destinations/DestinationManagerWindowController.h"
#include "Veltrip/Destinations/DestinationsFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/Shelf/ShelfFeature.h"
#include "Veltrip/SmallHandlers/SmallHandlersFeature.h"
#include "Veltrip/Tray/StatusItem.h"
#include "Veltrip/Tray/TrayFeature.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/References/ReferenceDateFormatter.h"
#include "VeltripPlatform/Pasteboard.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::countInLog;
using testing::logMessages;

// Builds a command from the few fields these tests vary. What a test leaves out stays empty, which
// is how the "missing" cases are made.
VTCommand command(VTCommand::Verb verb, std::vector<std::string> paths,
                  std::optional<std::string> target = {}, std::optional<OpenAppKind> kind = {},
                  std::optional<ReferenceCopyKind> reference = {}) {
    return VTCommand(verb, std::move(paths), std::move(target), kind, std::nullopt, std::nullopt, reference,
                     "id", Date::now());
}

// Each test sends commands to a real delegate and reads the outcome from the clipboard, the log,
// the stored preferences or the windows.
class SmallHandlersTest : public testing::GuiTest {
protected:
    // PATH is cut down to one folder that starts empty, so only the tools a test puts there can be
    // found, whatever the machine has installed. TERMINAL is cleared for the same reason. The
    // delegate is made last, so it starts in this environment.
    void SetUp() override {
        GuiTest::SetUp();
        ::mkdir(path("bin").c_str(), 0755);
        ::setenv("PATH", path("bin").c_str(), 1);
        ::unsetenv("TERMINAL");
        delegate = std::make_unique<AppDelegate>(QStringList{});
    }
    void TearDown() override {
        delegate.reset();
        GuiTest::TearDown();
    }

    // The result of mkdir is ignored on purpose of reuse: asking twice for the same name gives the
    // folder made the first time.
    std::string folder(const std::string& name) {
        const std::string made = path(name);
        ::mkdir(made.c_str(), 0755);
        return made;
    }

    // Gives an empty string when nothing was logged, so a comparison fails cleanly instead of
    // reading past an empty list.
    std::string lastMessage() const {
        const auto messages = logMessages();
        return messages.empty() ? "" : messages.back();
    }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    // A stand-in program on PATH.
    testing::ReportingProgram installReporter(const std::string& name) {
        return testing::ReportingProgram(path("bin/" + name));
    }

    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(SmallHandlersTest, CopyReferencePutsTheKindsTextOnTheClipboard) {
    // A space, brackets, an apostrophe and a trailing slash: between them they exercise the
    // quoting of each kind.
    const std::vector<std::string> paths = {"/srv/My [old].md", "/srv/it's/"};
    // The path keeps its trailing slash, while the name and the parent ignore it. Markdown escapes
    // the brackets with backslashes in the label and percent-encodes them in the link. The shell
    // form closes the quote at an apostrophe, adds an escaped one and opens the quote again, so
    // it's becomes 'it'\''s'; it also joins with spaces where the others use line breaks.
    const std::vector<std::pair<ReferenceCopyKind, std::string>> cases = {
        {ReferenceCopyKind::path, "/srv/My [old].md\n/srv/it's/"},
        {ReferenceCopyKind::name, "My [old].md\nit's"},
        {ReferenceCopyKind::parent, "/srv\n/srv"},
        {ReferenceCopyKind::markdown,
         "[My \\[old\\].md](file:///srv/My%20%5Bold%5D.md)\n[it's](file:///srv/it's/)"},
        {ReferenceCopyKind::shell, "'/srv/My [old].md' '/srv/it'\\''s/'"},
    };
    for (const auto& [kind, expected] : cases) {
        delegate->process(command(VTCommand::Verb::copyReference, paths, {}, {}, kind));
        EXPECT_EQ(clipboardText().toStdString(), expected) << toString(kind);
        EXPECT_EQ(lastMessage(), fmt::format("copyReference {} count=2", toString(kind)));
    }
}

TEST_F(SmallHandlersTest, InfoOfAMissingPathHasNoSizeAndNoDate) {
    // With nothing on disk to read, the size and date lines are left out rather than filled with
    // zeros, and the kind falls back to File.
    delegate->process(
        command(VTCommand::Verb::copyReference, {path("gone.txt")}, {}, {}, ReferenceCopyKind::info));
    EXPECT_EQ(clipboardText().toStdString(), "gone.txt\nKind: File\nPath: " + path("gone.txt"));
}

TEST_F(SmallHandlersTest, InfoOfAFileAndAFolder) {
    writeFile(path("docs/f.txt"), std::string(2048, 'x'));
    struct stat file {};
    ::lstat(path("docs/f.txt").c_str(), &file);
    struct stat docs {};
    ::lstat(path("docs").c_str(), &docs);
    // Uses the formatter of the application itself, so the test checks which time is shown and not
    // how a date is written. The nanoseconds are divided by 1e9 to keep the fraction of the
    // second.
    const auto date = [](const struct stat& info) {
        return ReferenceDateFormatter::string(Date::fromUnix(
            static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9));
    };
    // Two items are separated by a blank line, and the folder has no size line. The times were
    // read beforehand, and copying the info must not alter them.
    delegate->process(command(VTCommand::Verb::copyReference, {path("docs/f.txt"), path("docs")}, {}, {},
                              ReferenceCopyKind::info));
    EXPECT_EQ(clipboardText().toStdString(),
              "f.txt\nKind: File\nPath: " + path("docs/f.txt") + "\nSize: 2 KB\nModified: " + date(file) +
                  "\n\ndocs\nKind: Folder\nPath: " + path("docs") + "\nModified: " + date(docs));
}

TEST_F(SmallHandlersTest, CopyReferenceWithoutKindOrPathsIsIgnored) {
    // Puts a known text on the clipboard, so that a command which is ignored can be seen to leave
    // it alone.
    delegate->services().pasteboard.setString("before");
    delegate->process(command(VTCommand::Verb::copyReference, {"/a"}));
    delegate->process(command(VTCommand::Verb::copyReference, {}, {}, {}, ReferenceCopyKind::path));
    EXPECT_EQ(countInLog("copyReference: no kind or no paths, ignored"), 2);
    EXPECT_EQ(clipboardText(), "before");
}

TEST_F(SmallHandlersTest, CopyCdCommandQuotesTheFirstFolder) {
    // Only the first path counts. The clipboard gets it quoted for the shell, while the log shows
    // it as it was given.
    delegate->process(command(VTCommand::Verb::copyCdCommand, {"/tmp/it's here", "/ignored"}));
    EXPECT_EQ(clipboardText().toStdString(), "cd '/tmp/it'\\''s here'");
    EXPECT_EQ(lastMessage(), "copyCdCommand folder=/tmp/it's here");

    // An empty path and no path at all are treated alike, and neither replaces the command copied
    // before.
    delegate->process(command(VTCommand::Verb::copyCdCommand, {""}));
    delegate->process(command(VTCommand::Verb::copyCdCommand, {}));
    EXPECT_EQ(countInLog("copyCdCommand: no folder, ignored"), 2);
    EXPECT_EQ(clipboardText().toStdString(), "cd '/tmp/it'\\''s here'");
}

// The checks come in a fixed order: a folder, that it exists as a directory, an app kind, then an
// installed tool. The second command lacks a kind too, yet it is the file that gets reported.
TEST_F(SmallHandlersTest, OpenHereRefusesWhatItCannotOpen) {
    writeFile(path("file.txt"), "x");
    delegate->process(command(VTCommand::Verb::openHere, {}, {}, OpenAppKind::terminal));
    EXPECT_EQ(lastMessage(), "openHere: no folder in command, ignored");
    delegate->process(command(VTCommand::Verb::openHere, {path("file.txt")}));
    EXPECT_EQ(lastMessage(), "openHere: " + path("file.txt") + " is not an existing directory, ignored");
    delegate->process(command(VTCommand::Verb::openHere, {folder("w")}));
    EXPECT_EQ(lastMessage(), "openHere: no app kind in command, ignored");
    delegate->process(command(VTCommand::Verb::openHere, {folder("w")}, {}, OpenAppKind::editor));
    EXPECT_EQ(lastMessage(), "openHere: editor not installed, ignored");
    // Even with a program of this name on PATH, the iterm kind counts as not installed.
    installReporter("iterm2");
    delegate->process(command(VTCommand::Verb::openHere, {folder("w")}, {}, OpenAppKind::iterm));
    EXPECT_EQ(lastMessage(), "openHere: iterm not installed, ignored");
}

TEST_F(SmallHandlersTest, OpenHereStartsTheEditorInTheFolder) {
    // One of the names the editor is looked up under; later tests use code and zeditor.
    const auto editor = installReporter("subl");
    const std::string project = folder("My Project");
    delegate->process(command(VTCommand::Verb::openHere, {project, "/ignored"}, {}, OpenAppKind::editor));
    // The folder appears twice: as the place the editor runs in and, in brackets, as its argument.
    // The second path of the command is not passed on.
    EXPECT_EQ(editor.report(), project + "\n[" + project + "]\n");
    const std::string line = lastMessage();
    // The process id differs from run to run, so only the start of the line is compared; rfind
    // from position 0 matches nowhere else.
    EXPECT_EQ(line.rfind("openHere OK folder=" + project + " app=" + editor.path() + " pid=", 0), 0u) << line;
}

TEST_F(SmallHandlersTest, OpenHereStartsTheTerminalNamedByTheEnvironment) {
    const auto terminal = installReporter("myterm");
    ::setenv("TERMINAL", "myterm", 1);
    // TERMINAL was set after the delegate was made, so the variable has to be read when the
    // command runs.
    const std::string project = folder("p");
    delegate->process(command(VTCommand::Verb::openHere, {project}, {}, OpenAppKind::terminal));
    // Unlike the editor, the terminal gets no argument: running in the folder is enough.
    EXPECT_EQ(terminal.report(), project + "\n");
    EXPECT_EQ(lastMessage().rfind("openHere OK folder=" + project + " app=" + terminal.path(), 0), 0u);
}

TEST_F(SmallHandlersTest, AFailedStartIsLogged) {
    // The file is there and executable, so the lookup accepts it, but starting it fails because
    // its interpreter does not exist. That is why the error says "No such file or directory" about
    // a program that was found.
    writeFile(path("bin/code"), "#!/nonexistent/interpreter\n");
    ::chmod(path("bin/code").c_str(), 0755);
    const std::string project = folder("p");
    delegate->process(command(VTCommand::Verb::openHere, {project}, {}, OpenAppKind::editor));
    EXPECT_EQ(lastMessage(), "openHere FAILED folder=" + project + " app=" + path("bin/code") +
                                 ": cannot run " + path("bin/code") + ": No such file or directory");
}

TEST_F(SmallHandlersTest, AvailabilityNeedsTheToolAndItsSwitch) {
    writeFile(path("bin/xterm"), "#!/bin/sh\n");
    ::chmod(path("bin/xterm").c_str(), 0755);
    // Each kind lacks one half: the terminal has its tool but is switched off, while the editor
    // and iterm are switched on without a tool. All three must come out false.
    Preferences::setOpenAppUserEnabled(OpenAppKind::terminal, false);
    Preferences::setOpenAppUserEnabled(OpenAppKind::editor, true);
    Preferences::setOpenAppUserEnabled(OpenAppKind::iterm, true);
    delegate->smallHandlers().refreshOpenAppAvailability();
    EXPECT_EQ(Preferences::storedOpenAppAvailability(), (OpenAppAvailability{false, false, false}));
    EXPECT_EQ(lastMessage(), "open tools availability: terminal=false iterm=false editor=false");

    Preferences::setOpenAppUserEnabled(OpenAppKind::terminal, true);
    // Now the terminal has both halves, and so does the editor. The stored answer is compared
    // after a new refresh, which looks at the tools and the switches again.
    writeFile(path("bin/zeditor"), "#!/bin/sh\n");
    ::chmod(path("bin/zeditor").c_str(), 0755);
    delegate->smallHandlers().refreshOpenAppAvailability();
    EXPECT_EQ(Preferences::storedOpenAppAvailability(), (OpenAppAvailability{true, false, true}));
    EXPECT_EQ(lastMessage(), "open tools availability: terminal=true iterm=false editor=true");
    EXPECT_TRUE(delegate->smallHandlers().openAppInstalled(OpenAppKind::terminal));
    EXPECT_FALSE(delegate->smallHandlers().openAppInstalled(OpenAppKind::iterm));
}

TEST_F(SmallHandlersTest, AddDestinationFavoriteSavesTheFolderOnce) {
    const std::string inbox = folder("Inbox");
    delegate->process(command(VTCommand::Verb::addDestinationFavorite, {}));
    EXPECT_EQ(lastMessage(), "favorites: add current folder missing target, ignored");
    writeFile(path("note.txt"), "x");
    // The target exists but is a plain file, so it is refused, and nothing may have been saved by
    // then.
    delegate->process(command(VTCommand::Verb::addDestinationFavorite, {}, path("note.txt")));
    EXPECT_EQ(lastMessage(), "favorites: add failed; " + path("note.txt") + " is not an existing directory");
    EXPECT_TRUE(Favorites::loadRecords().empty());

    delegate->process(command(VTCommand::Verb::addDestinationFavorite, {}, inbox));
    EXPECT_EQ(lastMessage(), "favorites: added " + inbox);
    EXPECT_TRUE(delegate->jobSteps().resultHUDWindowController().isVisible());
    EXPECT_EQ(delegate->jobSteps().resultHUDWindowController().titleText(), "Saved as destination");
    EXPECT_EQ(delegate->jobSteps().resultHUDWindowController().detailText(), "Inbox");
    EXPECT_EQ(delegate->jobSteps().resultHUDWindowController().symbolName(), "folder.badge.plus");
    EXPECT_EQ(delegate->jobSteps().resultHUDWindowController().tint(), HUDTint::systemGreen);
    // Fatal on a wrong count, since the next line reads the first record.
    ASSERT_EQ(Favorites::loadRecords().size(), 1u);
    EXPECT_EQ(Favorites::loadRecords()[0].path, inbox);

    // The trailing slash makes another string but the same folder, so no second record is saved.
    // The log repeats the path as given, while the panel shows the name Inbox both times.
    delegate->process(command(VTCommand::Verb::addDestinationFavorite, {}, inbox + "/"));
    EXPECT_EQ(lastMessage(), "favorites: " + inbox + "/ already present");
    EXPECT_EQ(delegate->jobSteps().resultHUDWindowController().titleText(), "Already a destination");
    EXPECT_EQ(delegate->jobSteps().resultHUDWindowController().detailText(), "Inbox");
    EXPECT_EQ(delegate->jobSteps().resultHUDWindowController().symbolName(), "folder.badge.questionmark");
    EXPECT_EQ(delegate->jobSteps().resultHUDWindowController().tint(), HUDTint::secondaryLabel);
    EXPECT_EQ(Favorites::loadRecords().size(), 1u);
}

TEST_F(SmallHandlersTest, ReopenWorkspaceHandsTheSetIdToTheShelf) {
    // An empty id and a missing one are both stopped before the Shelf is asked.
    delegate->process(command(VTCommand::Verb::reopenWorkspace, {}, ""));
    delegate->process(command(VTCommand::Verb::reopenWorkspace, {}));
    EXPECT_EQ(countInLog("reopenWorkspace: no set id, ignored"), 2);
    delegate->process(command(VTCommand::Verb::reopenWorkspace, {}, "SET-1"));
    // This line speaks for the shelf set and not for the command, so the id got through; no set is
    // stored under it.
    EXPECT_EQ(lastMessage(), "shelf set: reopen id=SET-1 not found");
}

// Lists the title and enabled state of the entries that do something, in menu order. Entries
// without an action are skipped, as they cannot be chosen.
std::vector<std::pair<std::string, bool>> enabledStates(const std::vector<AppMenuEntry>& entries) {
    std::vector<std::pair<std::string, bool>> states;
    for (const auto& entry : entries) {
        if (entry.action)
            states.emplace_back(entry.title, entry.enabled);
    }
    return states;
}

// Nothing in it is there only to be greyed out: no updater, one name for Settings.
TEST_F(SmallHandlersTest, TheTrayMenuOffersWhatThisBuildCanDo) {
    // The whole list is compared, so an added, missing, moved or disabled entry fails the test.
    EXPECT_EQ(enabledStates(delegate->tray().statusMenuEntries()),
              (std::vector<std::pair<std::string, bool>>{{"Show Shelf", true},
                                                         {"Destinations…", true},
                                                         {"Activity History…", true},
                                                         {"Setup Health…", true},
                                                         {"Settings…", true},
                                                         {"Veltrip Support", true},
                                                         {"Quit Veltrip", true}}));
    // Without an X11 display the Shelf floats on its own.
    delegate->shelf().showShelf();
    // The Shelf must still be shown without the file manager's windows to attach to, and the
    // reason is logged once.
    EXPECT_TRUE(delegate->shelf().shelfWindowController().panel().isVisible());
    EXPECT_EQ(
        countInLog("shelf: there is no X11 display to see the file manager's windows on; the Shelf floats "
                   "on its own"),
        1);
}

TEST_F(SmallHandlersTest, WithoutATrayTheIconIsMadeAnywayToShowWhenOneStarts) {
    Preferences::setShowInMenuBarEnabled(true);
    delegate->tray().refreshMenuBarPresence();
    ASSERT_NE(delegate->tray().statusItem(), nullptr);
    // Qt reports here that the icon was asked to show, which holds even while no tray exists to
    // draw it.
    EXPECT_TRUE(delegate->tray().statusItem()->trayIcon().isVisible());
    EXPECT_EQ(lastMessage(), "status item: no system tray yet; the icon appears when one starts, and Veltrip "
                             "stays reachable through the file manager's Veltrip menu");
}

TEST_F(SmallHandlersTest, EveryPanelGetsTheWindowShortcutsOnce) {
    // Installed twice, and the first panel is shown, hidden and shown again below. If either
    // repeat added the actions anew, the key list would be longer than four.
    delegate->tray().installAppMenuItems();
    delegate->tray().installAppMenuItems();
    PanelWindow first;
    PanelWindow second;
    first.show();
    second.show();
    first.hide();
    first.show();
    for (PanelWindow* panel : {&first, &second}) {
        std::vector<std::string> keys;
        // The portable form spells the keys the same way whatever the language or platform. The
        // order of the list is part of the check.
        for (QAction* action : panel->actions())
            keys.push_back(action->shortcut().toString(QKeySequence::PortableText).toStdString());
        EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+S", "Ctrl+,", "Ctrl+Q", "Ctrl+W"}));
    }
}

TEST_F(SmallHandlersTest, TheDestinationsWindowIsMadeOnceAndReloadsWhenShown) {
    DestinationManagerWindowController& controller =
        delegate->destinations().destinationManagerWindowController();
    // Compares addresses: asking again must return the same controller, not a second window.
    EXPECT_EQ(&controller, &delegate->destinations().destinationManagerWindowController());
    // Saved after the controller was made, so the count of 1 in the status text can only come from
    // reading the favorites again when the window is shown.
    ASSERT_TRUE(Favorites::saveRecords(Favorites::records({folder("Inbox")})));
    delegate->destinations().showDestinations();
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.statusText(), "1 favorite destination(s).");
}

} // namespace
} // namespace veltrip
