/*
 * Drives the setup-health runtime and its feature through a whole app delegate, with the window
 * manager, file manager, session kind and process starter replaced by closures over the fixture's
 * members. A test changes a member, then calls the runtime, the feature or a window button, and
 * checks the readings, log lines, alerts, revealed folders or files. The closures read the members
 * when they are called, so a change counts from the next reading on. Menu entries and the
 * autostart entry are real files in the temporary home, which lets actions be proved by reading
 * them back. What arrives through the main queue shows up after the test has pumped mainQueue_, so
 * such checks wait for a log line or a snapshot first.
 */
#include "AppJobsTest.h"
#include "EventCeiling.h"

#include "Veltrip/PanelWindow.h"
#include "Veltrip/SetupHealth/SetupHealthFeature.h"
#include "Veltrip/SetupHealth/SetupHealthRuntime.h"
#include "Veltrip/SetupHealth/SetupHealthWindowController.h"
#include "Veltrip/Shelf/QtShelfPanel.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/SetupHealth/AutostartEntry.h"
#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"
#include "VeltripPlatform/ChildProcess.h"
#include "VeltripPlatform/FileWrite.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::AppJobsTest;

// A session whose window manager, file manager and installed programs the test decides; the files
// are the temporary home's.
class SetupHealthRuntimeTest : public AppJobsTest {
protected:
    // The base set-up comes first, then both programs are written, and then the system is filled
    // in with their paths. The closures capture this, so they hold for as long as the fixture
    // does.
    void SetUp() override {
        AppJobsTest::SetUp();
        // The blank in the folder name gives an app path that must be quoted; the first test looks
        // for it between quotes on the autostart entry's Exec line.
        const std::string bin = path("Veltrip App/bin");
        app = bin + "/veltrip";
        extension = path("build/bin/veltrip-extension");
        // A refresh tells an entry whose program is gone from one whose program is there, so both
        // programs exist as executable files.
        for (const auto& program : {app, extension}) {
            writeFile(program, "#!/bin/sh\n");
            ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        }
        // Designated initializers have to follow the order in which the members are declared. A
        // member not named here, such as otherCopies, keeps its default until a test sets it.
        setupHealthSystem_ = SetupHealthSystem{
            .appProgram = app,
            .extensionProgram = extension,
            .windowManager = [this] { return windowManager; },
            .finderAutomation = [this](bool) { return automation; },
            .prepareFileManager =
                [this] {
                    ++fileManagerSteps;
                    return fileManagerStep;
                },
            .waylandSession = [this] { return wayland; },
            .start =
                [this](const std::string& program, const std::vector<std::string>& arguments) {
                    // Recorded before the outcome is chosen, so a start that fails counts too: one
                    // failed and one good attempt leave two records.
                    started.push_back({program, arguments});
                    // No process runs. A failure is -1 with an error text, a success is a made-up
                    // process id with an empty text.
                    return startFails ? ProcessStarter::Result{-1, "No such file or directory"}
                                      : ProcessStarter::Result{4242, {}};
                },
        };
    }

    // The runtime the delegate's own feature holds, so what a test reads here includes what the
    // feature's actions changed.
    SetupHealthRuntime& runtime() { return delegate().setupHealth().runtime(); }

    std::string app;
    std::string extension;
    // The flag says whether there is an X11 display, the optional name is the window manager's,
    // and the list holds the properties it does not publish. With an empty list the accessibility
    // reading is true.
    WindowManagerCheck::Report windowManager{true, "Openbox", {}};
    // Returned whatever flag the caller passes to finderAutomation.
    AutomationPermissionStatus automation = AutomationPermissionStatus::granted;
    // Atomic because the step runs off the main thread while the test thread polls the count.
    std::atomic<int> fileManagerSteps = 0;
    // Holds the lines to log and an optional failure text. It has no lock, so a test sets it
    // before opening the Automation pane and changes it only after the previous step's lines are
    // in the log.
    SetupHealthSystem::FileManagerStep fileManagerStep;
    bool startFails = false;
    bool wayland = false;
    // Program and arguments of each start in the order they were asked for; empty means that
    // nothing was started.
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
};

// Takes one home from nothing set up to menus and login start enabled and back again for the login
// start, reading the status after the changes.
TEST_F(SetupHealthRuntimeTest, ReadsAFreshHomeAndFollowsWhatTheActionsChange) {
    // The values are positional: menus, accessibility, Full Disk Access, Automation, launch at
    // login. Full Disk Access is unknown here because the fresh home has no user folder to try.
    EXPECT_EQ(
        runtime().rawStatus(),
        (SetupHealthRawStatus{FinderSyncExtensionStatus::notFound, true, FullDiskAccessStatus::unknown,
                              AutomationPermissionStatus::granted, LaunchAtLoginStatus::notRegistered}));

    // The extensions pane's step installs the entries; the extension then reads as enabled.
    EXPECT_EQ(runtime().openSettingsPane(SetupHealthSettingsPane::finderExtensions), std::nullopt);
    EXPECT_TRUE(logged("setup health: file-manager entries installed, running " + extension));
    // Once a user folder exists and can be read, the Full Disk Access reading turns from unknown
    // to granted.
    ASSERT_EQ(::mkdir(path("home/Documents").c_str(), 0700), 0);
    EXPECT_EQ(runtime().enableLaunchAtLogin(), std::nullopt);
    // A single missing property is enough to turn the accessibility reading false, even though a
    // window manager is running.
    windowManager.missing = {"_NET_ACTIVE_WINDOW"};
    automation = AutomationPermissionStatus::targetUnavailable;
    EXPECT_EQ(
        runtime().rawStatus(),
        (SetupHealthRawStatus{FinderSyncExtensionStatus::enabled, false, FullDiskAccessStatus::granted,
                              AutomationPermissionStatus::targetUnavailable, LaunchAtLoginStatus::enabled}));
    EXPECT_NE(readFile(AutostartEntry::path()).find("Exec=\"" + app + "\""), std::string::npos);

    // Disabling leads back to notRegistered, the same reading a fresh home gives.
    EXPECT_EQ(runtime().disableLaunchAtLogin(), std::nullopt);
    EXPECT_EQ(runtime().launchAtLoginStatus(), LaunchAtLoginStatus::notRegistered);
}

// In a Wayland session the rows the session keeps out of reach say so and ask for nothing.
TEST_F(SetupHealthRuntimeTest, AWaylandSessionIsReadAndItsRowsNeedNoAttention) {
    // Both rows get bad readings first, so the unavailable state below comes from the session and
    // not from readings that were good anyway.
    windowManager.missing = {"_NET_ACTIVE_WINDOW"};
    automation = AutomationPermissionStatus::denied;
    // The session is asked anew for each status: the same runtime answers false here and true once
    // the member has changed.
    EXPECT_FALSE(runtime().rawStatus().waylandSession);
    wayland = true;
    const SetupHealthRawStatus raw = runtime().rawStatus();
    EXPECT_TRUE(raw.waylandSession);
    const auto snapshot = SetupHealthPolicy::snapshot(raw);
    // Items keep a fixed order: 0 menus, 1 accessibility, 2 Full Disk Access, 3 Automation, 4
    // launch at login.
    EXPECT_EQ(snapshot.items[1].state, SetupHealthState::unavailable);
    EXPECT_EQ(snapshot.items[3].state, SetupHealthState::unavailable);
    // Being optional keeps the row from asking for attention, and without an action title it has
    // no button to offer.
    EXPECT_TRUE(snapshot.items[1].isOptional);
    EXPECT_FALSE(snapshot.items[1].actionTitle);
}

// The readings and the welcome card name the program that owns the file-manager service, and follow
// it when another one takes over.
TEST_F(SetupHealthRuntimeTest, ReadingsAndTheWindowNameTheFileManagerThatOwnsTheService) {
    // Setting the kind on the delegate's owner object plays the part of a program taking over the
    // file-manager service.
    FileManagerOwner& owner = *delegate().services().fileManagerOwner;
    // While nobody owns the service, the reading carries a default-constructed name.
    EXPECT_EQ(runtime().rawStatus().fileManager, FileManagerName{});
    owner.setKind(FileManagerKind::gnomeFiles);
    EXPECT_EQ(runtime().rawStatus().fileManager, FileManagerName{"GNOME Files"});

    // A dismissed welcome card stays away, so the preference is cleared before the controller is
    // asked for.
    Preferences::setDidDismissSetupTips(false);
    auto& controller = delegate().setupHealth().setupHealthWindowController();
    // Collects the labels anew at each call, so text that was set or redrawn since the last call
    // is found.
    const auto shows = [&](const QString& text) {
        const auto labels = controller.window()->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(),
                           [&](const QLabel* label) { return label->text().contains(text); });
    };
    EXPECT_TRUE(shows("turn on the Veltrip menu in GNOME Files."));
    // The card follows the new owner at once; no queue is pumped between this change and the
    // check.
    owner.setKind(FileManagerKind::thunar);
    EXPECT_TRUE(shows("turn on the Veltrip menu in Thunar."));
    // The row details, unlike the card, need a reading, which reaches the window through the main
    // queue.
    delegate().setupHealth().showSetupHealth();
    ASSERT_TRUE(
        mainQueue_.pumpUntil([&] { return controller.shownSnapshot().has_value(); }, testing::eventCeiling));
    // indexOf gives -1 when the text is absent, so any other value means that the name is in the
    // detail.
    EXPECT_NE(controller.detailText(SetupHealthRequirement::automation).indexOf("Thunar"), -1);
}

// The menus row judges the entry of the file manager that owns the service: GNOME Files' script
// does nothing for Caja, which reads scripts from its own folder. The readings also say what the
// Automation row needs to know of the file manager.
TEST_F(SetupHealthRuntimeTest, TheMenusRowReadsTheEntryOfTheFileManagerInUse) {
    FileManagerOwner& owner = *delegate().services().fileManagerOwner;
    // An empty optional means success. This installs the entries of several file managers, and the
    // next step takes only Caja's away.
    ASSERT_FALSE(runtime().openSettingsPane(SetupHealthSettingsPane::finderExtensions));
    ASSERT_EQ(::unlink(path("home/.config/caja/scripts/Veltrip").c_str()), 0);
    // Nothing on disk differs between the two readings that follow; only the owner does, and the
    // answer goes from enabled to notFound.
    owner.setKind(FileManagerKind::gnomeFiles);
    EXPECT_EQ(runtime().rawStatus().finderSync, FinderSyncExtensionStatus::enabled);
    owner.setKind(FileManagerKind::caja);
    SetupHealthRawStatus raw = runtime().rawStatus();
    EXPECT_EQ(raw.finderSync, FinderSyncExtensionStatus::notFound);
    EXPECT_FALSE(raw.fileManagerTellsFolders);
    EXPECT_FALSE(raw.titleSettingNeedsRestart);
    // A missing entry makes the row offer the install action, which the next step carries out
    // through the same pane call.
    EXPECT_EQ(SetupHealthPolicy::snapshot(raw).items[0].actionTitle, SetupHealthPolicy::installMenusAction);

    // The button installs Caja's entry too.
    ASSERT_FALSE(runtime().openSettingsPane(SetupHealthSettingsPane::finderExtensions));
    EXPECT_EQ(runtime().rawStatus().finderSync, FinderSyncExtensionStatus::enabled);

    // Dolphin gives the opposite answer to Caja for both flags, so neither can be a constant.
    owner.setKind(FileManagerKind::dolphin);
    raw = runtime().rawStatus();
    EXPECT_TRUE(raw.fileManagerTellsFolders);
    EXPECT_TRUE(raw.titleSettingNeedsRestart);
}

// A build folder deleted after its menus and login start were set up: the rows read both as needing
// attention, and the next start of an installed copy writes them for itself, with a line each.
TEST_F(SetupHealthRuntimeTest, TheStartWritesEntriesOfAGoneProgramOrAnotherCopyForThisCopy) {
    // Lets a refresh rewrite an entry whose program still exists but is another copy, which the
    // second half of the test relies on. It is set before this test first asks for the runtime.
    setupHealthSystem_->otherCopies = EntryProgram::OtherCopies::takeOver;
    // This path is never created, which is what makes the entry's program gone. The other copy
    // below does get a file and so takes the other branch.
    const std::string goneExtension = path("deleted/build/bin/veltrip-extension");
    const std::string otherApp = path("other/bin/veltrip");
    writeFile(otherApp, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(otherApp.c_str(), 0755), 0);
    const std::string script = path("home/.local/share/nautilus/scripts/Veltrip");
    // The program named in the log line further down comes from the quoted path on this exec line.
    writeFile(script, "#!/bin/sh\n# com.olvane.veltrip.Extension\nexec \"" + goneExtension + "\"\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    // Built with the same function that makes real entries, so the test keeps to the entry's
    // format if that changes.
    writeFile(AutostartEntry::path(), AutostartEntry::contents(path("deleted/build/bin/veltrip")));

    SetupHealthRawStatus raw = runtime().rawStatus();
    // The same cause has two names: a gone program reads as disabled for the menus and as notFound
    // for the login start. Both end up as needsAction.
    EXPECT_EQ(raw.finderSync, FinderSyncExtensionStatus::disabled);
    EXPECT_EQ(raw.launchAtLogin, LaunchAtLoginStatus::notFound);
    auto snapshot = SetupHealthPolicy::snapshot(raw);
    EXPECT_EQ(snapshot.items[0].state, SetupHealthState::needsAction);
    EXPECT_EQ(snapshot.items[4].state, SetupHealthState::needsAction);

    // One call handles both kinds of entry and logs, for each one rewritten, the old program and
    // the new one.
    runtime().refreshEntries();
    EXPECT_TRUE(logged("setup health: file-manager entry " + script + " ran " + goneExtension +
                       ", which is gone; it runs " + extension + " now"));
    EXPECT_TRUE(logged("setup health: autostart entry " + AutostartEntry::path() + " ran " +
                       path("deleted/build/bin/veltrip") + ", which is gone; it runs " + app + " now"));
    raw = runtime().rawStatus();
    EXPECT_EQ(raw.finderSync, FinderSyncExtensionStatus::enabled);
    EXPECT_EQ(raw.launchAtLogin, LaunchAtLoginStatus::enabled);

    // Set up again from another copy, which this installed one takes over at its next start.
    writeFile(AutostartEntry::path(), AutostartEntry::contents(otherApp));
    // The menu script already runs this copy after the first refresh, so the autostart entry is
    // what this one has to change.
    runtime().refreshEntries();
    EXPECT_TRUE(logged("setup health: autostart entry " + AutostartEntry::path() +
                       " ran another copy of Veltrip, " + otherApp + "; it runs " + app + " now"));
    // Compares the whole file, so nothing of the other copy's entry may remain.
    EXPECT_EQ(readFile(AutostartEntry::path()), AutostartEntry::contents(app));
}

// makeFolders is given the entry's own path, so a folder stands where the file should be and
// reading it fails with EISDIR. An entry that is there but cannot be read must read as unknown;
// notFound would claim that it is not installed.
TEST_F(SetupHealthRuntimeTest, AnUnreadableEntryReadsUnknownWithTheListingsLine) {
    const std::string entry = path("home/.local/share/kio/servicemenus/veltrip.desktop");
    ASSERT_EQ(FileWrite::makeFolders(entry).ok, true);
    EXPECT_EQ(runtime().rawStatus().finderSync, FinderSyncExtensionStatus::unknown);
    EXPECT_TRUE(logged("setup health: pluginkit exited 1 " + entry + ": " + std::strerror(EISDIR)));
}

TEST_F(SetupHealthRuntimeTest, ExtensionInstallFailureComesBack) {
    // No script can be written where a file stands in the place of GNOME Files' folder.
    writeFile(path("home/.local/share/nautilus"), "");
    // The text handed back is the one that goes into the log, so the caller can show the user the
    // same reason.
    const auto failure = runtime().openSettingsPane(SetupHealthSettingsPane::finderExtensions);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(logged("setup health: installing the file-manager entries failed: " + *failure));
}

// Each pane's button does the step that fixes what its row reads; none starts a settings program
// that has no such control.
TEST_F(SetupHealthRuntimeTest, PanesDoThisDesktopsStep) {
    // Full Disk Access shows the folder that refused the app; none refuses here.
    ASSERT_EQ(::mkdir(path("home/Documents").c_str(), 0700), 0);
    // Documents can be read, so there is no refusing folder to show: the pane logs that and opens
    // nothing.
    runtime().openSettingsPane(SetupHealthSettingsPane::fullDiskAccess);
    EXPECT_TRUE(logged("setup health: no user folder refuses Veltrip"));
    EXPECT_TRUE(workspace_.opens().empty());

    // Automation starts the file manager and turns its preference on, off the main thread.
    fileManagerStep = {{"started Nemo as org.freedesktop.FileManager1", "turned on it"}, std::nullopt};
    runtime().openSettingsPane(SetupHealthSettingsPane::automation);
    // The lines are logged in order, so waiting for the last one guarantees that the first is
    // there as well.
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return logged("setup health: Automation: turned on it"); },
                                     std::chrono::seconds(10)));
    EXPECT_TRUE(logged("setup health: Automation: started Nemo as org.freedesktop.FileManager1"));
    // A failed step has no lines and a reason, and the reason is logged in the same way.
    fileManagerStep = {{}, "no file manager starts for org.freedesktop.FileManager1: none"};
    runtime().openSettingsPane(SetupHealthSettingsPane::automation);
    ASSERT_TRUE(mainQueue_.pumpUntil(
        [&] {
            return logged(
                "setup health: Automation: no file manager starts for org.freedesktop.FileManager1: none");
        },
        std::chrono::seconds(10)));
    // One run for each time the pane was opened, the failing one included.
    EXPECT_EQ(fileManagerSteps, 2);
    EXPECT_TRUE(started.empty());

    // The folder does not have to exist beforehand: the pane creates it and then reveals it. The
    // expected value is one reveal call with one path in it.
    runtime().openSettingsPane(SetupHealthSettingsPane::loginItems);
    EXPECT_EQ(workspace_.reveals(), std::vector<std::vector<std::string>>{{AutostartEntry::folder()}});
    EXPECT_TRUE(exists(AutostartEntry::folder()));
}

// Nothing can be granted: the step says at once which window manager runs and what it lacks.
TEST_F(SetupHealthRuntimeTest, AccessibilityNamesTheWindowManagerAndWhatItLacks) {
    using Message = SetupHealthRuntime::Message;
    const auto accessibility = [&] {
        return runtime().askThenOpenAccessibilitySettings(SetupHealthSettingsPane::accessibility);
    };
    // With nothing missing the message still names the window manager and says that it suffices.
    EXPECT_EQ(accessibility(),
              (Message{"Window manager: Openbox", "Openbox keeps the window stack and the active window, so "
                                                  "the Shelf can follow file-manager windows."}));
    // Two missing names are joined with "or", in the order the report lists them.
    windowManager.missing = {"_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW"};
    EXPECT_EQ(accessibility(),
              (Message{"Window manager: Openbox",
                       "Openbox does not publish _NET_CLIENT_LIST_STACKING or _NET_ACTIVE_WINDOW, which the "
                       "Shelf needs to follow file-manager windows. A window manager that does (such as the "
                       "desktop's own) makes this work."}));
    // A display without a named manager and no display at all are different answers; the flag
    // alone tells these two reports apart.
    windowManager = {true, std::nullopt, {}};
    EXPECT_EQ(accessibility().title, "No window manager found");
    windowManager = {false, std::nullopt, {}};
    EXPECT_EQ(accessibility().title, "No X11 display");
    EXPECT_TRUE(logged("setup health: Accessibility: No X11 display"));
    EXPECT_TRUE(started.empty());

    // The row's button shows it as a sheet on the visible Setup Health window, with no wait.
    auto& controller = delegate().setupHealth().setupHealthWindowController();
    // The window has to be visible for the alert to be attached to it. From the Shelf, with this
    // window not shown, the same alert has no sheet window.
    delegate().setupHealth().showSetupHealth();
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return controller.shownSnapshot().has_value(); },
                                     std::chrono::seconds(10)));
    // The answer is queued before the click because the alert is shown, and answered, inside the
    // click.
    alerts_.willAnswer(0);
    controller.actionButton(SetupHealthRequirement::accessibility)->click();
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "No X11 display");
    EXPECT_EQ(alerts_.shown()[0].sheetWindow, static_cast<std::uintptr_t>(controller.window()->winId()));
}

// The window shows the rows the readings give, a missing window manager with its own button.
TEST_F(SetupHealthRuntimeTest, TheWindowShowsTheRowsOfTheRuntimesReadings) {
    windowManager.missing = {"_NET_ACTIVE_WINDOW"};
    auto& controller = delegate().setupHealth().setupHealthWindowController();
    delegate().setupHealth().showSetupHealth();
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return controller.shownSnapshot().has_value(); },
                                     std::chrono::seconds(10)));
    EXPECT_EQ(controller.actionButton(SetupHealthRequirement::accessibility)->text(), "Check Window Manager");
    // The policy is applied to a reading taken now. Nothing has changed since the window's own
    // reading, so the rows must be equal.
    EXPECT_EQ(controller.shownSnapshot()->items, SetupHealthPolicy::snapshot(runtime().rawStatus()).items);
}

// Quitting depends on the helper: when it cannot be started, terminate is not called and the app
// stays open, since nothing would open it again.
TEST_F(SetupHealthRuntimeTest, QuitAndReopenStartsTheHelperThenQuits) {
    int terminated = 0;
    startFails = true;
    runtime().quitAndReopen([&] { ++terminated; });
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(
        logged("setup health: Quit & Reopen could not start the reopen helper: No such file or directory"));

    startFails = false;
    runtime().quitAndReopen([&] { ++terminated; });
    EXPECT_EQ(terminated, 1);
    // The failed attempt is on record too, so the helper that did start is at index 1.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].first, "/bin/sh");
    // With sh -c, the first word after the script becomes $0 and the next one $1. The app's path
    // and the flag reach the script that way without having to be quoted inside it.
    EXPECT_EQ(started[1].second, (std::vector<std::string>{"-c", SetupHealthRuntime::reopenScript(::getpid()),
                                                           app, "--reopen-setup-health"}));
    EXPECT_TRUE(
        logged("setup health: Quit & Reopen: quitting; the helper opens " + app + " once this copy is gone"));
}

TEST_F(SetupHealthRuntimeTest, TheRelaunchScriptStartsTheAppOnceTheOldCopyIsGone) {
    // The loop waits at most 100 times 0.2 seconds, about 20 seconds. The second kill -0 then
    // starts the app only if the old process is gone, so a copy that refuses to quit is not joined
    // by another.
    EXPECT_EQ(
        SetupHealthRuntime::reopenScript(4321),
        "i=0; while /bin/kill -0 4321 2>/dev/null && [ $i -lt 100 ]; do /bin/sleep 0.2; i=$((i+1)); done; "
        "/bin/kill -0 4321 2>/dev/null || exec \"$0\" \"$1\"");
    // A copy that has already ended, and an app whose path has blanks and a quote in it.
    const pid_t gone = ::fork();
    // _exit ends the child without running the exit handlers and buffers it inherited from the
    // test process.
    if (gone == 0)
        ::_exit(0);
    // The child has to be reaped: a zombie still answers kill -0, and the script would wait out
    // its full time and then start nothing.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dummy = path("My \"Apps\"/Vel trip/veltrip");
    writeFile(dummy, "#!/bin/sh\nprintf '%s|%s' \"$0\" \"$1\" > \"${0%/*}/started\"\n");
    ASSERT_EQ(::chmod(dummy.c_str(), 0755), 0);
    ChildProcess::Options captured;
    // The output is kept for the failure messages below.
    captured.captureOutput = true;
    const auto run = ChildProcess::run(
        "/bin/sh", {"-c", SetupHealthRuntime::reopenScript(gone), dummy, "--reopen-setup-health"}, captured);
    // exec replaces the shell with the app, so this is the status of the small script above.
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(readFile(path("My \"Apps\"/Vel trip/started")), dummy + "|--reopen-setup-health")
        << run.standardOutput << run.standardError;
}

// Reopening is refused while a file job or a scan is under way, and the same call goes through
// once both queues are idle.
TEST_F(SetupHealthRuntimeTest, QuitAndReopenIsRefusedWhileAJobWaits) {
    std::mutex gate;
    // The test thread holds the gate, so the first job blocks in its worker and the second stays
    // queued behind it for as long as the test needs.
    gate.lock();
    delegate().scheduleFileJob([&gate](AppDelegate&) { std::lock_guard<std::mutex> wait(gate); });
    delegate().scheduleFileJob([](AppDelegate&) {});
    delegate().setupHealth().handleSetupHealthReopen();
    EXPECT_TRUE(logged("setup health: Quit & Reopen refused, a transfer is running"));
    EXPECT_TRUE(started.empty());
    const auto& notice = delegate().jobSteps().resultHUDWindowController();
    EXPECT_EQ(notice.titleText(), "A transfer is running");
    // The first job cannot end while the gate is held, so the gate opens before the jobs are
    // waited for. The jobs use the local mutex by reference and must be over before it goes.
    gate.unlock();
    finishJobs();

    // A scan alone is enough to refuse.
    std::mutex scanGate;
    scanGate.lock();
    delegate().scheduleScan([&scanGate](AppDelegate&) { std::lock_guard<std::mutex> wait(scanGate); });
    delegate().setupHealth().handleSetupHealthReopen();
    EXPECT_TRUE(started.empty());
    scanGate.unlock();
    // The scan ends some time after its gate opens, and until the queue is idle a reopen would
    // still be refused.
    while (delegate().scanQueue().busy())
        std::this_thread::yield();

    delegate().setupHealth().handleSetupHealthReopen();
    // Exactly one start in all, so the two refused calls before it left nothing behind to run
    // later.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, "/bin/sh");
}

TEST_F(SetupHealthRuntimeTest, EnableWritesTheLoginItemOrShowsWhyNot) {
    // This item names no settings pane, so its action enables the login start. The item at the end
    // has the same requirement but names the login items pane, and opens the folder.
    const SetupHealthItem enable{SetupHealthRequirement::launchAtLogin,
                                 SetupHealthState::needsAction,
                                 "Off",
                                 "",
                                 "Enable",
                                 std::nullopt,
                                 false,
                                 false};
    delegate().setupHealth().handleSetupHealthAction(enable);
    EXPECT_EQ(AutostartEntry::status(), LaunchAtLoginStatus::enabled);
    EXPECT_TRUE(logged("setup health: launch at login enable requested"));
    EXPECT_TRUE(alerts_.shown().empty());

    ASSERT_EQ(::unlink(AutostartEntry::path().c_str()), 0);
    // A folder in the entry's place makes the write fail with EISDIR. The file from the first
    // enable is removed before, because mkdir fails on an existing path.
    ASSERT_EQ(::mkdir(AutostartEntry::path().c_str(), 0700), 0);
    alerts_.willAnswer(0);
    delegate().setupHealth().handleSetupHealthAction(enable);
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "Couldn\u2019t enable Launch at Login");
    // The alert and the log carry the same system text as the reason.
    EXPECT_EQ(alerts_.shown()[0].informativeText, std::strerror(EISDIR));
    EXPECT_EQ(alerts_.shown()[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(logged(std::string("setup health: launch at login enable failed: ") + std::strerror(EISDIR)));

    // "Show Autostart Folder" shows the folder and registers nothing.
    ASSERT_EQ(::rmdir(AutostartEntry::path().c_str()), 0);
    delegate().setupHealth().handleSetupHealthAction(
        {SetupHealthRequirement::launchAtLogin, SetupHealthState::review, "Review", "",
         "Show Autostart Folder", SetupHealthSettingsPane::loginItems, false, false});
    EXPECT_FALSE(exists(AutostartEntry::path()));
    // The only reveal of the whole test: neither enabling nor its failure showed a folder.
    EXPECT_EQ(workspace_.reveals().size(), 1u);
}

// The first run is remembered in a preference that is set when the window is shown, not when
// showing it is asked for, and later requests use the same window.
TEST_F(SetupHealthRuntimeTest, FirstRunShowsTheWindowOnceAndNeverASecondOne) {
    delegate().setupHealth().showSetupHealthOnFirstRunIfNeeded();
    // Showing is only queued at this point, so the preference is still unset.
    EXPECT_FALSE(Preferences::hasShownSetupHealth());
    mainQueue_.pump();
    auto& controller = delegate().setupHealth().setupHealthWindowController();
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_TRUE(Preferences::hasShownSetupHealth());
    ASSERT_TRUE(
        mainQueue_.pumpUntil([&] { return controller.shownSnapshot().has_value(); }, testing::eventCeiling));
    EXPECT_EQ(controller.pillText(SetupHealthRequirement::finderSyncExtension), "NOT INSTALLED");

    delegate().setupHealth().showSetupHealthOnFirstRunIfNeeded();
    // pump gives the number of tasks it ran; 0 means that the second request queued nothing.
    EXPECT_EQ(mainQueue_.pump(), 0);
    delegate().setupHealth().showSetupHealth();
    // The address is the same, so the existing controller is shown again and no second window is
    // made.
    EXPECT_EQ(&delegate().setupHealth().setupHealthWindowController(), &controller);
    EXPECT_TRUE(controller.isSpinnerShowing());
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return !controller.isSpinnerShowing(); }, testing::eventCeiling));

    // Install Menus installs the entries; the window reads them afresh.
    controller.actionButton(SetupHealthRequirement::finderSyncExtension)->click();
    // The click shows the spinner before any pumping, so the rows from before the install do not
    // stay on view as if they were current.
    EXPECT_TRUE(controller.isSpinnerShowing());
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return !controller.isSpinnerShowing(); }, testing::eventCeiling));
    EXPECT_EQ(controller.pillText(SetupHealthRequirement::finderSyncExtension), "ENABLED");
}

// Follows the Shelf's two hints from their buttons to the setup-health panes, with the callbacks
// installed first so that the clicks lead somewhere.
TEST_F(SetupHealthRuntimeTest, TheShelfsHintsOpenTheirPanes) {
    windowManager.missing = {"_NET_ACTIVE_WINDOW"};
    writeFile(path("staged.txt"), "staged");
    delegate().shelf().installShelfCallbacks();
    send(VTCommand::Verb::addToShelf, {path("staged.txt")}, std::nullopt);
    ShelfWindowController& shelf = delegate().shelf().shelfWindowController();
    auto* panel = dynamic_cast<QtShelfPanel*>(&shelf.panel());
    // The test needs the Qt view behind the general panel type, to find real buttons and click
    // them.
    ASSERT_NE(panel, nullptr);
    const auto settle = [&] {
        // Queue tasks can post Qt events and the other way round, so the two are drained in turn
        // for a few rounds.
        for (int round = 0; round < 3; ++round) {
            mainQueue_.pump();
            QApplication::processEvents();
        }
    };
    const auto visibleOpenSettings = [&]() -> QToolButton* {
        // Several buttons can share this object name, so the visible one is looked up at each use.
        for (auto* button : panel->view().findChildren<QToolButton*>(QStringLiteral("shelfOpenSettings")))
            if (button->isVisible())
                return button;
        return nullptr;
    };

    // Accessibility says at once what the window manager lacks.
    shelf.model().setAccessibilityNeeded(true);
    settle();
    ASSERT_NE(visibleOpenSettings(), nullptr);
    alerts_.willAnswer(0);
    visibleOpenSettings()->click();
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "Window manager: Openbox");
    // No Setup Health window is open here, so the alert stands alone.
    EXPECT_EQ(alerts_.shown()[0].sheetWindow, std::nullopt);

    // The blocked folder's hint prepares the file manager.
    shelf.model().setAccessibilityNeeded(false);
    // The first hint is switched off beforehand, so the visible button belongs to this one.
    shelf.model().setFinderFolderBlocked(true);
    settle();
    ASSERT_NE(visibleOpenSettings(), nullptr);
    EXPECT_EQ(visibleOpenSettings()->text().toStdString(), "Set Up");
    visibleOpenSettings()->click();
    // The step runs off the main thread, so its count is waited for and not checked straight after
    // the click.
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return fileManagerSteps == 1; }, std::chrono::seconds(10)));
    EXPECT_TRUE(started.empty());
}

} // namespace
} // namespace veltrip
