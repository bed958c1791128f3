// The shuttle's actions through the app delegate, with the file manager, its selection, the
// automation status and the shortcuts played by fakes.
#include "AppJobsTest.h"
#include "EventCeiling.h"

#include "Veltrip/FileJobs/ResultHUDWindowController.h"
#include "Veltrip/Shuttle/KeyboardShuttle.h"

#include "VeltripDesktop/AbsentFinderHost.h"

#include <future>

namespace veltrip {
namespace {

using Strings = std::vector<std::string>;

// Shortcuts that register unless their letter is refused.
class FakeHotkeys final : public GlobalHotkeys {
public:
    int registerHotkey(const std::string& letter, std::uint32_t, const HotkeyID&, Ref& ref) override {
        // The match is exact, so a test names the letter in the case the manager passes it: "D"
        // refuses the drop shortcut alone and the others still register.
        if (letter == refused)
            return badAccess;
        // `next` is raised before it is handed out, so the first ref is 1 and no two registrations
        // share one. A refused letter returns earlier and leaves both `ref` and `next` as they
        // were.
        ref = ++next;
        return noErr;
    }
    void unregisterHotkey(Ref) override {}
    // The handler is dropped, so no key press can arrive through this fake; the tests call the
    // shuttle's actions directly.
    int installHandler(Handler) override { return 1; }
    void removeHandler(int) override {}
    // Runs `then` inside the call, so an action that waits for the keys to come up goes on at once
    // here.
    void afterHotkeysReleased(std::function<void()> then) override { then(); }

    std::string refused;
    Ref next = 0;
};

// Keeps each read's completion for the test to answer.
class FakeSelection final : public FinderSelectionReader {
public:
    // Nothing is answered here, which lets a test look at the state between the request and its
    // result. The size of `pending` is the number of reads still open.
    void read(std::function<void(FinderSelectionResult)> completion) override {
        pending.push_back(std::move(completion));
    }
    void activateFileManager() override { ++activations; }

    void answer(FinderSelectionResult result) {
        // Oldest read first. At least one must be pending, since `front()` of an empty vector is
        // undefined. The completion leaves the vector before it runs, so one that starts another
        // read can append to `pending` without disturbing this call.
        auto completion = std::move(pending.front());
        pending.erase(pending.begin());
        completion(std::move(result));
    }

    std::vector<std::function<void(FinderSelectionResult)>> pending;
    int activations = 0;
};

// Drives a KeyboardShuttle whose surroundings are the fields below: a test sets what the shuttle
// will find, calls an action, answers the reads it left open and pumps the main queue before
// looking at the Shelf, the notice and the messages.
class KeyboardShuttleTest : public testing::AppJobsTest {
protected:
    void SetUp() override { AppJobsTest::SetUp(); }
    void TearDown() override {
        // The shuttle was built on the delegate and its callbacks capture this fixture, so it is
        // destroyed before the base class takes its own state down.
        shuttle_.reset();
        AppJobsTest::TearDown();
    }

    // Built on the first call and kept for the rest of the test. The callbacks read the fixture's
    // fields each time they run, so a test may change `status_`, `finderActive_` or
    // `shelfVisible_` between two presses without building a new shuttle.
    KeyboardShuttle& shuttle() {
        if (!shuttle_)
            shuttle_.emplace(delegate(), KeyboardShuttle::Services{
                                             hotkeys_, selection_,
                                             [this](bool ask) {
                                                 // Without `ask` this only reports the present
                                                 // status. With it, the call plays the system's
                                                 // question to the user, which stays open until the
                                                 // test answers.
                                                 if (!ask)
                                                     return status_;
                                                 ++questions_;
                                                 // Blocks the calling thread until the test sets
                                                 // `answer_`, so the shuttle has to ask from another
                                                 // thread than the test's own or the test would hang.
                                                 // A promise gives out its future once; a second
                                                 // question in the same test would throw.
                                                 return answer_.get_future().get();
                                             },
                                             [this] { return finderActive_; },
                                             [this](std::function<void(CurrentFinderFolder)> completion) {
                                                 // Answered reads stay in the list, unlike those of
                                                 // FakeSelection, so its size counts every folder
                                                 // read of the test and `front()` is the first one
                                                 // made.
                                                 folderReads_.push_back(std::move(completion));
                                             },
                                             [this] { return shelfVisible_; }, [this] { ++hides_; },
                                             [this] { ++settingsOpened_; }});
        return *shuttle_;
    }

    // Without the Shelf's own placement lines, which its panel writes whenever it is shown.
    static Strings shuttleMessages() {
        Strings lines;
        for (const auto& line : messages())
            if (!line.starts_with("shelf attach:") && !line.starts_with("shelf drop native:"))
                lines.push_back(line);
        return lines;
    }
    ShelfModel& model() { return delegate().shelf().shelfWindowController().model(); }
    Strings staged() {
        Strings paths;
        for (const auto& item : model().items())
            paths.push_back(item.path);
        return paths;
    }
    ResultHUDWindowController& hud() { return delegate().jobSteps().resultHUDWindowController(); }
    // Title first, then detail, so one comparison covers both texts of the notice.
    Strings notice() { return {hud().titleText(), hud().detailText()}; }

    FakeHotkeys hotkeys_;
    FakeSelection selection_;
    // Granted unless a test says otherwise, so staging goes straight to reading the selection.
    AutomationPermissionStatus status_ = AutomationPermissionStatus::granted;
    std::promise<AutomationPermissionStatus> answer_;
    // Atomic because it is raised on the thread that asks and read on the test's thread.
    std::atomic<int> questions_ = 0;
    bool finderActive_ = true;
    std::vector<std::function<void(CurrentFinderFolder)>> folderReads_;
    bool shelfVisible_ = false;
    int hides_ = 0;
    int settingsOpened_ = 0;
    // Optional so that it can be built late, after a test has set its fields, and destroyed early
    // in TearDown.
    std::optional<KeyboardShuttle> shuttle_;
};

// Four paths come back: `a` is on the Shelf already, `b` and `c` are new, and the last, `b` with a
// newline after it, names no file the test wrote. The message says 3, so `a` is counted though it
// is not added twice, while the fourth path is neither counted nor added.
TEST_F(KeyboardShuttleTest, StagesTheSelectionCountingEveryItemAndAddingOnlyNewOnes) {
    writeFile(path("a"), "");
    writeFile(path("b"), "");
    writeFile(path("c"), "");
    model().add({path("a")});

    shuttle().stageFinderSelectionToShelf(false);
    ASSERT_EQ(selection_.pending.size(), 1u);
    selection_.answer(FinderSelectionResult::selection({path("a"), path("b"), path("c"), path("b") + "\n"}));
    // The file manager is brought forward while the answer is being handled, before the queue is
    // pumped.
    EXPECT_EQ(selection_.activations, 1);
    // The items arrive in a later turn, once the file manager has been brought forward.
    EXPECT_EQ(staged(), Strings{path("a")});
    mainQueue_.pump();
    EXPECT_EQ(staged(), (Strings{path("a"), path("b"), path("c")}));
    EXPECT_EQ(shuttleMessages().back(), "shuttle: staged 3 item(s) to Shelf");
    EXPECT_EQ(shelfShows(), 1);
    EXPECT_TRUE(delegate().shelf().shelfWindowController().panel().isVisible());
}

// A timeout is treated as an empty selection and not as a refusal: both give the same notice,
// without a button that leads to the settings.
TEST_F(KeyboardShuttleTest, NothingSelectedOrTooSlowAFileManagerStagesNothing) {
    const FinderSelectionResult results[] = {
        FinderSelectionResult::selection({}),
        FinderSelectionResult::error(FinderSelectionReader::timeoutError, "timed out"),
    };
    for (const auto& result : results) {
        shuttle().stageFinderSelectionToShelf(false);
        selection_.answer(result);
        mainQueue_.pump();
        EXPECT_EQ(shuttleMessages().back(), "shuttle: stage found no Finder selection");
        EXPECT_EQ(notice(), (Strings{"Nothing to stage", "Select items in the file manager first."}));
        EXPECT_EQ(hud().symbolName(), "tray.and.arrow.down");
        EXPECT_FALSE(hud().undoButtonVisible());
    }
    // The timeout still leaves its own line with the error number, which tells it apart from an
    // empty selection in the log.
    EXPECT_TRUE(logged("shuttle: Finder selection AppleScript error -1712: timed out"));
    EXPECT_TRUE(staged().empty());
    // Only a selection with something to stage brings the file manager forward; in both rounds
    // here it stays where it is.
    EXPECT_EQ(selection_.activations, 0);
}

TEST_F(KeyboardShuttleTest, ARefusedStatusNamesTheKeyToPressAgainAndOffersTheSettings) {
    status_ = AutomationPermissionStatus::denied;
    shuttle().stageFinderSelectionToShelf(false);
    // A denied status stops the press before the selection is read, so there is no completion to
    // answer.
    EXPECT_TRUE(selection_.pending.empty());
    EXPECT_EQ(shuttleMessages().back(),
              "shuttle: Ctrl+Alt+S blocked by Apple Events (error -1743); pointing at Automation settings");
    EXPECT_EQ(notice(),
              (Strings{"Veltrip can't read the file manager",
                       "Set it up in Setup Health\u2019s Automation row, then press Ctrl+Alt+S again."}));
    EXPECT_EQ(hud().symbolName(), "exclamationmark.triangle.fill");
    EXPECT_EQ(hud().tint(), HUDTint::systemYellow);
    EXPECT_EQ(hud().undoButtonTitle(), "Setup Health");
    // The notice reuses its undo button for the settings: pressing it runs the shuttle's callback
    // for opening them and undoes nothing.
    hud().performUndo();
    EXPECT_EQ(settingsOpened_, 1);

    // Another error from the file manager is a refusal too.
    status_ = AutomationPermissionStatus::unknown;
    shuttle().stageFinderSelectionToShelf(false);
    selection_.answer(FinderSelectionResult::error(-1743, "refused"));
    EXPECT_EQ(shuttleMessages().back(),
              "shuttle: Ctrl+Alt+S blocked by Apple Events (error -1743); pointing at Automation settings");

    // A refused folder read names the drop key.
    writeFile(path("a"), "");
    model().add({path("a")});
    // Once the kind is set, the notice names the program: "Nemo" here, where the first notice of
    // this test said "the file manager".
    delegate().services().fileManagerOwner->setKind(FileManagerKind::nemo);
    shuttle().dropShelfIntoFrontFinderFolder();
    folderReads_.front()(CurrentFinderFolder::accessRefused());
    mainQueue_.pump();
    EXPECT_EQ(notice(),
              (Strings{"Veltrip can't read Nemo",
                       "Set it up in Setup Health\u2019s Automation row, then press Ctrl+Alt+D again."}));
}

// The promise is still unset during both presses, so the second one finds the question open and
// returns without asking, logging or queuing a read of its own.
TEST_F(KeyboardShuttleTest, TwoStagePressesWhileTheQuestionIsOpenAskOnce) {
    status_ = AutomationPermissionStatus::notDetermined;
    shuttle().stageFinderSelectionToShelf(false);
    shuttle().stageFinderSelectionToShelf(false);
    EXPECT_TRUE(shuttle().askingFinderAutomation());
    EXPECT_EQ(shuttleMessages(), Strings{"shuttle: asking for Finder automation (first use)"});

    answer_.set_value(AutomationPermissionStatus::granted);
    // The answer comes from the asking thread and is taken up on the main queue, so the queue has
    // to be pumped until the flag falls. The ceiling keeps a lost answer from hanging the test.
    ASSERT_TRUE(
        mainQueue_.pumpUntil([&] { return !shuttle().askingFinderAutomation(); }, testing::eventCeiling));
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(shuttleMessages().back(), "shuttle: Finder automation answer granted");
    // Asked once, read once, without asking again.
    EXPECT_EQ(selection_.pending.size(), 1u);
}

TEST_F(KeyboardShuttleTest, ADeniedAnswerShowsTheRefusal) {
    status_ = AutomationPermissionStatus::notDetermined;
    shuttle().stageFinderSelectionToShelf(false);
    answer_.set_value(AutomationPermissionStatus::denied);
    ASSERT_TRUE(
        mainQueue_.pumpUntil([&] { return !shuttle().askingFinderAutomation(); }, testing::eventCeiling));
    // The whole list is compared, which fixes the order: the question, its answer, then the same
    // refusal that a denied status gives without asking.
    EXPECT_EQ(shuttleMessages(),
              (Strings{"shuttle: asking for Finder automation (first use)",
                       "shuttle: Finder automation answer denied",
                       "shuttle: Ctrl+Alt+S blocked by Apple Events (error -1743); pointing at Automation "
                       "settings"}));
    EXPECT_TRUE(selection_.pending.empty());
}

// Only `b.txt` is selected on the Shelf, so the drop takes one item of two and `a.txt` stays both
// on disk and on the Shelf. The second press comes before the first folder read is answered and
// starts no read.
TEST_F(KeyboardShuttleTest, DropMovesTheSelectedItemsIntoTheFrontFolderAndIgnoresPressesWhileReading) {
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("src/b.txt"), "beta");
    writeFile(path("dest/.keep"), "");
    model().add({path("src/a.txt"), path("src/b.txt")});
    model().select({model().items()[1].id});

    shuttle().dropShelfIntoFrontFinderFolder();
    shuttle().dropShelfIntoFrontFinderFolder();
    ASSERT_EQ(folderReads_.size(), 1u);
    folderReads_.front()(CurrentFinderFolder::folder(path("dest")));
    // The pump runs what the answer has queued and `finishJobs` lets the move end; the files and
    // the Shelf are looked at only after both.
    mainQueue_.pump();
    finishJobs();
    EXPECT_TRUE(logged("shuttle: dropping 1 item(s) into " + path("dest")));
    EXPECT_EQ(readFile(path("dest/b.txt")), "beta");
    EXPECT_TRUE(exists(path("src/a.txt")));
    EXPECT_EQ(staged(), Strings{path("src/a.txt")});
    EXPECT_FALSE(shuttle().askingFinderAutomation());
}

// The reasons are checked in order. An empty Shelf is reported first, even though the file manager
// is in front here; then comes whether it is in front at all, and only then is its folder read.
TEST_F(KeyboardShuttleTest, DropWithoutItemsOrWithoutAFolderSaysWhy) {
    shuttle().dropShelfIntoFrontFinderFolder();
    EXPECT_EQ(shuttleMessages().back(), "shuttle: drop but Shelf is empty");
    EXPECT_EQ(notice(), (Strings{"Shelf is empty", "Stage items with Ctrl+Alt+S first."}));
    EXPECT_EQ(hud().symbolName(), "tray");

    writeFile(path("a"), "");
    model().add({path("a")});
    // Another program in front: no folder, and the file manager is not even asked.
    finderActive_ = false;
    shuttle().dropShelfIntoFrontFinderFolder();
    mainQueue_.pump();
    EXPECT_TRUE(folderReads_.empty());
    EXPECT_EQ(shuttleMessages().back(), "shuttle: drop found no front Finder folder");
    EXPECT_EQ(notice(), (Strings{"No folder open in the file manager",
                                 "Open the file manager window you want to drop the Shelf into."}));
    delegate().services().fileManagerOwner->setKind(FileManagerKind::gnomeFiles);
    shuttle().dropShelfIntoFrontFinderFolder();
    mainQueue_.pump();
    EXPECT_EQ(notice(), (Strings{"No folder open in GNOME Files",
                                 "Open the GNOME Files window you want to drop the Shelf into."}));
    EXPECT_EQ(hud().symbolName(), "arrow.down.doc");
    EXPECT_EQ(staged(), Strings{path("a")});
    EXPECT_FALSE(shuttle().askingFinderAutomation());

    // The front window shows the Trash: that is what the notice says, not to open a window.
    finderActive_ = true;
    delegate().services().fileManagerOwner->setKind(FileManagerKind::dolphin);
    shuttle().dropShelfIntoFrontFinderFolder();
    // One read in the whole test: neither the press with an empty Shelf nor the two with another
    // program in front asked for a folder.
    ASSERT_EQ(folderReads_.size(), 1u);
    folderReads_.front()(CurrentFinderFolder::noFolder(FolderlessView{FolderlessView::Kind::trash, {}}));
    mainQueue_.pump();
    EXPECT_EQ(notice(), (Strings{"No folder open in Dolphin",
                                 "The front Dolphin window shows the Trash, not a folder."}));
    EXPECT_EQ(staged(), Strings{path("a")});
}

// Where the session hides the file manager's windows (Wayland, where the desktop's portal may still
// deliver the keys), staging and dropping say what is not available there and what still works,
// instead of reading nothing or pointing at a permission; the Shelf key still works.
TEST_F(KeyboardShuttleTest, WhereTheWindowsAreOutOfReachStagingAndDroppingSaySo) {
    const std::string reason =
        "the file manager draws its windows through Wayland, where X11 cannot see them";
    // Put in place before the first use of the delegate in this test, so the app works with the
    // absent host from the start.
    finderHost_ = std::make_shared<AbsentFinderHost>(reason);
    delegate().services().fileManagerOwner->setKind(FileManagerKind::gnomeFiles);
    // On its own a denied status would bring up the Setup Health notice. The host's reason is
    // reported instead, so it must be looked at before the permission.
    status_ = AutomationPermissionStatus::denied;

    shuttle().stageFinderSelectionToShelf(false);
    mainQueue_.pump();
    EXPECT_TRUE(selection_.pending.empty());
    EXPECT_EQ(shuttleMessages().back(), "shuttle: Ctrl+Alt+S not available: " + reason);
    EXPECT_EQ(notice(),
              (Strings{"Not available in a Wayland session",
                       "Veltrip can\u2019t read the selection in GNOME Files there. Use Add to Shelf in "
                       "the Veltrip menu, or sign in to an X11 session."}));
    EXPECT_EQ(hud().symbolName(), "tray.and.arrow.down");
    EXPECT_EQ(hud().tint(), HUDTint::secondaryLabel);

    writeFile(path("a"), "");
    model().add({path("a")});
    shuttle().dropShelfIntoFrontFinderFolder();
    mainQueue_.pump();
    EXPECT_TRUE(folderReads_.empty());
    EXPECT_FALSE(shuttle().askingFinderAutomation());
    EXPECT_EQ(shuttleMessages().back(), "shuttle: Ctrl+Alt+D not available: " + reason);
    EXPECT_EQ(notice(),
              (Strings{"Not available in a Wayland session",
                       "Veltrip can\u2019t tell which folder is open in GNOME Files there. Use Move Shelf "
                       "Here in the Veltrip menu of that folder, or sign in to an X11 session."}));
    EXPECT_EQ(hud().symbolName(), "arrow.down.doc");
    EXPECT_EQ(staged(), Strings{path("a")});
    EXPECT_EQ(settingsOpened_, 0);

    // The count runs over the whole test, so the key's effect is measured as a difference from
    // here.
    const int shows = shelfShows();
    shuttle().toggleShelfFromKeyboard();
    EXPECT_EQ(shelfShows(), shows + 1);
}

// The key picks its action from `shelfVisible_` alone. Showing or hiding does not change that
// field here, so the test sets it by hand between the presses.
TEST_F(KeyboardShuttleTest, TheShelfKeyShowsOrHidesTheShelf) {
    shuttle().toggleShelfFromKeyboard();
    EXPECT_EQ(shelfShows(), 1);
    EXPECT_EQ(hides_, 0);
    shelfVisible_ = true;
    shuttle().toggleShelfFromKeyboard();
    EXPECT_EQ(hides_, 1);
    EXPECT_EQ(shuttleMessages().back(), "shelf: user hid the Shelf");
    EXPECT_EQ(shelfShows(), 1);
}

// Enabling again without disabling first does not repeat the notice, although "D" is still
// refused.
TEST_F(KeyboardShuttleTest, AShortcutThatFailsToRegisterIsShownOncePerEnable) {
    hotkeys_.refused = "D";
    shuttle().shuttleHotkeyManager().setEnabled(true);
    EXPECT_EQ(notice(),
              (Strings{"Shortcut unavailable",
                       "Another app may be using Ctrl+Alt+D. The shuttle's other shortcuts still work."}));
    EXPECT_EQ(hud().symbolName(), "exclamationmark.triangle");
    EXPECT_EQ(hud().tint(), HUDTint::systemYellow);
    // Closed first, so that a visible notice after the second call could only be a new one.
    hud().close();
    shuttle().shuttleHotkeyManager().setEnabled(true);
    EXPECT_FALSE(hud().isVisible());
}

} // namespace
} // namespace veltrip
