// The Shelf panel's decisions over a scripted file manager, a clock the test moves and a panel
// that only remembers what it was told.
#include "AppProcess.h"
#include "EventCeiling.h"
#include "Fakes/FakeFinderHost.h"
#include "Fakes/FakeShelfPanel.h"
#include "RecordingWorkspace.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFolderChooser.h"
#include "TempHome.h"

#include "Veltrip/Shelf/ShelfWindowController.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace veltrip {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using Position = ShelfDockGeometry::Position;

// Runs the Shelf's window controller against a fake file manager and a fake panel, and checks
// where the panel goes, when it hides or returns, which folder it offers and what it logs. The
// fixture makes the controller on first use, so whatever must hold at its creation is set
// beforehand. A test changes the host's windows, may post a notification, then moves the manual
// clock and settles so that background folder reads come back. Many checks count log lines from a
// mark on, which shows that something happened once or not at all. The pasteboard here is kept in
// memory, apart from the desktop's clipboard.
class MemoryPasteboard final : public Pasteboard {
public:
    void setString(const std::string& text) override { text_ = text; }
    std::optional<std::string> string() const override { return text_; }
    // Images are refused; the text already held stays as it is.
    bool setImage(const Image&) override { return false; }

private:
    // Empty until the first setString, so string() can tell "nothing copied" from an empty text.
    std::optional<std::string> text_;
};

// One request the controller made through onShelfHere, kept so that whole lists of them can be
// compared.
struct Transfer {
    FileOpKind kind;
    std::string destination;
    std::vector<std::string> paths;
    // Compares kind, destination and paths, the order of the paths included.
    bool operator==(const Transfer&) const = default;
};

class ShelfWindowControllerTest : public testing::TempHome {
protected:
    // One screen of 1440 × 900 with a 25-point panel along its top; the file manager shows one
    // window, folder A, at 100, 100 (top-left) of 800 × 600: y-up 100, 200.
    void SetUp() override {
        TempHome::SetUp();
        // A static flag outlives a single test, so it is cleared here; otherwise a test counting
        // the "not allowed" line could depend on which tests ran before it.
        FinderAXAccess::loggedNotAllowed = false;
        std::filesystem::create_directories(path("A"));
        std::filesystem::create_directories(path("B"));
        // Screens are y-up, so the panel along the top shortens the visible frame to 875 and
        // leaves its origin at 0.
        host_->screenList = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}, {0, 0, 1440, 900}}};
        // Window bounds count from the top left while panel frames are y-up: the lower edge is 900
        // - 100 - 600 = 200, which is the 100,200 found in the log.
        host_->finderWindows = {{1, {100, 100, 800, 600}, "A"}};
        host_->setFolderURL("file://" + path("A"));
        host_->windowsAbove = {};
    }
    void TearDown() override {
        // The controller goes first, while the temporary home and the fakes it works with are
        // still there.
        controller_.reset();
        TempHome::TearDown();
    }

    ShelfWindowController& controller() {
        if (!controller_) {
            // Read once, when the controller is made; setting sessionHost_ later has no effect.
            services_.finderHost = sessionHost_ ? sessionHost_ : host_;
            services_.finderAutomation = automation_;
            // The controller owns the panel. The fixture keeps a plain pointer to it, good only as
            // long as the controller lives.
            controller_ = std::make_unique<ShelfWindowController>(services_, [this](ShelfModel&) {
                auto panel = std::make_unique<testing::FakeShelfPanel>();
                panel_ = panel.get();
                return panel;
            });
            controller_->onShelfHere = [this](FileOpKind kind, const std::string& destination,
                                              const std::vector<std::string>& paths) {
                transfers_.push_back({kind, destination, paths});
            };
            // As the app does at launch.
            controller_->installPanel();
        }
        return *controller_;
    }
    testing::FakeShelfPanel& panel() {
        // Makes the controller first if need be, since panel_ is null until the factory above has
        // run.
        controller();
        return *panel_;
    }

    // Also makes the controller when there is none yet, so host settings meant for its start have
    // to come before the first staged file.
    std::string stage(const std::string& name) {
        writeFile(path(name), name);
        controller().model().add({path(name)});
        settle();
        return path(name);
    }
    // Lets posted work and background folder reads come back.
    void settle() {
        // Folder reads finish on their own time and not on the manual clock, so this waits for
        // them, for up to five real seconds.
        mainQueue_.pumpUntil(
            [this] { return !controller().finderWindowLocator().finderFolderReader().readInFlight(); }, 5s);
        // One more round, for work that was posted as the last read came in.
        mainQueue_.pump();
    }
    void advance(std::chrono::milliseconds step) {
        // Timers due within the step fire here; what they start is then brought in by settle, so a
        // check after advance sees the result.
        scheduler_.advance(step);
        settle();
    }
    // Shows the Shelf and lets its first re-check and folder read finish.
    void show() {
        // No preferred folder, and an announced show, the kind that flashes the panel.
        controller().showShelf(std::nullopt, true);
        settle();
        // A step of zero fires what is due right now without using up any time, so the waits a
        // test counts afterwards start from the show.
        advance(0ms);
    }
    Lines linesSinceMark() {
        const auto all = testing::logMessages();
        // The lower of the two numbers is used, so a log shorter than the mark gives an empty list
        // and not an iterator past the end.
        return Lines(all.begin() + static_cast<long>(std::min(mark_, all.size())), all.end());
    }
    void mark() { mark_ = testing::logMessages().size(); }
    bool saw(const std::string& line) {
        const auto lines = linesSinceMark();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    int count(const std::string& line) {
        const auto lines = linesSinceMark();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // For lines whose tail varies, such as those ending in a frame.
    int countStartingWith(const std::string& start) {
        const auto lines = linesSinceMark();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
    }
    void closeAllFinderWindows() {
        // The list is emptied before the notification, so the controller finds no window when it
        // looks.
        host_->finderWindows.clear();
        host_->post("AXUIElementDestroyed", 1);
        settle();
    }

    std::shared_ptr<testing::FakeFinderHost> host_ = std::make_shared<testing::FakeFinderHost>();
    // A session's own host in place of the fake one, when set before the controller is made.
    std::shared_ptr<FinderHost> sessionHost_;
    std::shared_ptr<testing::FakeFinderAutomation> automation_ =
        std::make_shared<testing::FakeFinderAutomation>();
    PumpedMainQueue mainQueue_;
    ManualScheduler scheduler_;
    testing::ScriptedAlertPresenter alerts_;
    testing::ScriptedFolderChooser folders_;
    testing::RecordingWorkspace workspace_;
    MemoryPasteboard pasteboard_;
    // Built from the members above, so it has to stay below them, as members are initialised in
    // the order they are declared. The controller comes after it and is therefore destroyed before
    // it.
    AppServices services_{mainQueue_, scheduler_, alerts_, folders_, workspace_, pasteboard_};
    std::unique_ptr<ShelfWindowController> controller_;
    testing::FakeShelfPanel* panel_ = nullptr;
    std::vector<Transfer> transfers_;
    std::size_t mark_ = 0;
};

TEST_F(ShelfWindowControllerTest, DocksEightPointsRightOfTheFrontWindowAndTakesItsFolder) {
    stage("one.txt");
    mark();
    show();
    ASSERT_TRUE(panel().visible);
    // The window spans 100 to 900 and the gap is 8, which puts the panel at 908.
    EXPECT_EQ(panel().frame().x, 100 + 800 + 8);
    EXPECT_EQ(panel().flashes, 1);
    ASSERT_TRUE(controller().model().activeDestination());
    EXPECT_EQ(controller().model().activeDestination()->path, path("A"));
    EXPECT_TRUE(controller().isTracking());
    // Observing the front window now.
    EXPECT_EQ(host_->windowNotifications.count(1), 1u);
    // One line only, although the show and its first re-check both look at the same window.
    EXPECT_EQ(countStartingWith("shelf attach: Finder frame=100,200 800x600 shelf frame=908,"), 1);
}

TEST_F(ShelfWindowControllerTest, TheSameRecheckWithoutChangesLogsNothingNew) {
    stage("one.txt");
    show();
    mark();
    // Three intervals of 1.5 seconds, long enough for several re-checks with nothing changed.
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval * 3);
    EXPECT_EQ(linesSinceMark(), Lines{});
}

TEST_F(ShelfWindowControllerTest, TheLastWindowClosedWithItemsHidesAndWatchesUntilAWindowIsBack) {
    stage("one.txt");
    show();
    mark();
    closeAllFinderWindows();
    EXPECT_FALSE(panel().visible);
    const Lines lines = linesSinceMark();
    const Lines expected = {"shelf attach: Finder window closed; hiding Shelf",
                            "shelf here: destination unavailable", "shelf attach: Finder tracking stopped",
                            "shelf attach: Shelf waits for Finder to come back"};
    // Each search starts where the last match was found, so other lines may lie in between but the
    // order must hold. After a missing line the search stands at the end, and the lines after it
    // are reported too.
    auto next = lines.begin();
    for (const auto& line : expected) {
        next = std::find(next, lines.end(), line);
        EXPECT_NE(next, lines.end()) << "missing, or out of order: " << line;
    }
    EXPECT_TRUE(controller().isWaitingForFinder());

    // Nothing at 0.79 s; the first look at 0.8 s finds no window, the next 0.25 s later finds one.
    advance(790ms);
    advance(10ms);
    EXPECT_FALSE(panel().visible);
    // A window with another number and place, so the return can't rest on remembering the old
    // window.
    host_->finderWindows = {{2, {300, 100, 600, 500}, "B"}};
    advance(240ms);
    EXPECT_FALSE(panel().visible);
    mark();
    advance(10ms);
    EXPECT_TRUE(panel().visible);
    EXPECT_TRUE(saw("shelf attach: Finder is back; showing the Shelf again"));
    EXPECT_EQ(panel().flashes, 1); // only the first, announced show
    EXPECT_FALSE(controller().isWaitingForFinder());
    EXPECT_EQ(panel().frame().x, 300 + 600 + 8);
}

TEST_F(ShelfWindowControllerTest, TheLastWindowClosedOnAnEmptyShelfHidesWithoutWatchingUnlessOneIsPutAway) {
    // Nothing is staged, so when the last window closes there is nothing worth coming back for.
    show();
    closeAllFinderWindows();
    EXPECT_FALSE(panel().visible);
    EXPECT_FALSE(controller().isWaitingForFinder());

    // The fourth value marks window 2 as minimised. It survives when window 1 closes, and a file
    // manager with a window put away is worth waiting for even with an empty Shelf.
    host_->finderWindows = {{1, {100, 100, 800, 600}, "A"}, {2, {0, 0, 400, 300}, "B", true}};
    show();
    host_->finderWindows.erase(host_->finderWindows.begin());
    host_->post("AXUIElementDestroyed", 1);
    settle();
    EXPECT_FALSE(panel().visible);
    EXPECT_TRUE(controller().isWaitingForFinder());
}

TEST_F(ShelfWindowControllerTest, TwoMissesAreTransientTheThirdHides) {
    stage("one.txt");
    show();
    mark();
    // No notification is posted, so only the timed re-checks can notice. The first miss comes at
    // 1.5 seconds, and two more looks 0.3 seconds apart bring the third at 2.1.
    host_->finderWindows.clear();
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval);
    EXPECT_TRUE(panel().visible);
    advance(300ms);
    EXPECT_TRUE(panel().visible);
    advance(300ms);
    EXPECT_FALSE(panel().visible);
    EXPECT_EQ(count("shelf attach: transient Finder attach miss 1"), 1);
    EXPECT_EQ(count("shelf attach: transient Finder attach miss 2"), 1);
    // The line belongs to a window reported as closed; this way of hiding goes through counted
    // misses instead.
    EXPECT_FALSE(saw("shelf attach: Finder window closed; hiding Shelf"));
    EXPECT_TRUE(controller().isWaitingForFinder());
}

TEST_F(ShelfWindowControllerTest, AnotherProgramActivatedHidesOnlyWhenNoFinderWindowIsVisible) {
    stage("one.txt");
    host_->windowsAbove = {{9, "Other", 0, {0, 0, 500, 500}}};
    show();
    mark();
    host_->activate("org.other.Editor");
    // The decision waits 150 ms after the activation. At 149 nothing has been logged, and the next
    // millisecond brings it.
    advance(149ms);
    EXPECT_EQ(linesSinceMark(), Lines{});
    advance(1ms);
    // The file manager's window is still visible, so the Shelf stays beside it although another
    // program is in front.
    EXPECT_TRUE(panel().visible);
    EXPECT_TRUE(saw("shelf attach: activation kept Shelf bundle=org.other.Editor top=Other"));
    EXPECT_TRUE(saw("shelf attach: Finder context inactive; waiting for activation decision"));

    // Every file-manager window put away: the next activation hides the docked Shelf.
    host_->finderWindows.front().minimized = true;
    mark();
    host_->activate("org.other.Terminal");
    advance(150ms);
    EXPECT_FALSE(panel().visible);
    EXPECT_TRUE(
        saw("shelf attach: non-Finder app activated bundle=org.other.Terminal top=Other; hiding Shelf"));
}

TEST_F(ShelfWindowControllerTest, TheFileManagerOrTheAppItselfComingToTheFrontNeverHides) {
    stage("one.txt");
    host_->windowsAbove = {{9, "Other", 0, {0, 0, 500, 500}}};
    show();
    // With its only window put away, activating any other program would hide the Shelf, as the
    // test above shows; these two must not.
    host_->finderWindows.front().minimized = true;
    for (const char* bundle : {FinderHost::finderBundleIdentifier, SharedPaths::appBundleID}) {
        host_->activate(std::string(bundle));
        advance(150ms);
    }
    EXPECT_FALSE(saw("shelf attach: non-Finder app activated bundle=org.freedesktop.FileManager1 top=Other; "
                     "hiding Shelf"));
    // Counted over the whole log: one line for each of the two programs.
    EXPECT_EQ(testing::countInLog("shelf attach: activation kept Shelf bundle="), 2);
}

TEST_F(ShelfWindowControllerTest, AFloatingShelfNeverHides) {
    // Set before stage() makes the controller, so the Shelf floats from its first show.
    Preferences::setShelfPosition(Position::floating);
    stage("one.txt");
    show();
    ASSERT_TRUE(panel().visible);
    EXPECT_TRUE(panel().movableByBackground);
    mark();
    // From here on each cause that hides a docked Shelf is tried in turn: a minimised window,
    // another program in front, the last window closed and repeated misses.
    host_->post("AXWindowMiniaturized", 1);
    host_->finderWindows.front().minimized = true;
    host_->activate("org.other.Editor");
    advance(150ms);
    closeAllFinderWindows();
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval * 3);
    EXPECT_TRUE(panel().visible);
    EXPECT_TRUE(saw("shelf attach: Finder window miniaturized; separate-window Shelf stays"));
    // The panel stays but offers no folder, since no window is left to take one from.
    EXPECT_FALSE(controller().model().activeDestination());
}

TEST_F(ShelfWindowControllerTest, AFloatingShelfKeepsThePlaceItWasDraggedTo) {
    Preferences::setShelfPosition(Position::floating);
    stage("one.txt");
    show();
    // The first show saved the default place.
    const auto first = Preferences::shelfFloatingTopLeft();
    ASSERT_TRUE(first);
    // The saved point is the top left corner. Frames are y-up, so that is minX and maxY.
    EXPECT_EQ(*first, (Point{panel().frame().minX(), panel().frame().maxY()}));

    // Dragged to x = 1300 with a width of 320, it would end at 1620, beyond the screen's 1440, so
    // x is pulled back to 1120. The y value is kept.
    panel().userMoves({1300, 700, 320, panel().frame().height});
    // Kept inside the visible frame.
    EXPECT_EQ(*Preferences::shelfFloatingTopLeft(), (Point{1440 - 320, 700 + panel().frame().height}));
    // The window moves and says so, and a re-check runs as well; neither may take a floating panel
    // along.
    host_->finderWindows.front().bounds = {200, 150, 700, 500};
    host_->post("AXWindowMoved", 1);
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval);
    EXPECT_EQ(panel().frame().minX(), 1440 - 320);
}

TEST_F(ShelfWindowControllerTest, FollowsAMovingWindowAtOnceAndStopsAfterTheIdleTicks) {
    stage("one.txt");
    show();
    mark();
    host_->post("AXWindowMoved", 1);
    // Checked without settling or moving the clock: the notification itself starts the following.
    EXPECT_TRUE(controller().isFollowingMotion());
    host_->finderWindows.front().bounds = {150, 120, 800, 600};
    // One tick of following lasts 8 ms, and the panel has to be beside the moved window by the end
    // of it.
    advance(8ms);
    EXPECT_EQ(panel().frame().x, 150 + 800 + 8);
    host_->finderWindows.front().bounds = {170, 120, 800, 600};
    advance(8ms);
    EXPECT_EQ(panel().frame().x, 170 + 800 + 8);
    EXPECT_EQ(linesSinceMark(), Lines{}); // no lines while following
    // The last tick that saw a move is behind us, so these 23 are idle and the following goes on;
    // the 24th idle tick ends it.
    advance(8ms * 23);
    EXPECT_TRUE(controller().isFollowingMotion());
    advance(8ms);
    EXPECT_FALSE(controller().isFollowingMotion());
    // The frame is logged once, after the following ends: y is 900 - 120 - 600 = 180 and the Shelf
    // stands at 170 + 800 + 8 = 978.
    EXPECT_EQ(countStartingWith("shelf attach: Finder frame=170,180 800x600 shelf frame=978,"), 1);
}

TEST_F(ShelfWindowControllerTest, MinimisingOrHidingTheFileManagerHidesADockedShelfUntilItIsBack) {
    stage("one.txt");
    show();
    host_->finderWindows.front().minimized = true;
    host_->post("AXWindowMiniaturized", 1);
    // Hidden as soon as the notification arrives, without any wait.
    EXPECT_FALSE(panel().visible);
    EXPECT_TRUE(testing::countInLog("shelf attach: Finder window miniaturized; hiding Shelf") == 1);
    // No notification announces the return; the first look of the wait, 800 ms later, finds the
    // window.
    host_->finderWindows.front().minimized = false;
    advance(800ms);
    EXPECT_TRUE(panel().visible);

    // Reported straight to the controller, as the application being hidden rather than one of its
    // windows.
    controller().applicationWasHidden(std::string(FinderHost::finderBundleIdentifier));
    EXPECT_FALSE(panel().visible);
    EXPECT_EQ(testing::countInLog("shelf attach: Finder hidden; hiding Shelf"), 1);
    EXPECT_TRUE(controller().isWaitingForFinder());
}

TEST_F(ShelfWindowControllerTest, MoveHereTransfersIntoTheWindowsFolderOrClearsTheDestination) {
    const std::string one = stage("one.txt");
    show();
    controller().model().onMoveHere();
    EXPECT_EQ(transfers_, (std::vector<Transfer>{{FileOpKind::move, path("A"), {one}}}));

    // The window now shows a place that is no folder.
    host_->setFolderURL("recent:///");
    host_->finderWindows.front().title = "Recent";
    host_->post("AXTitleChanged", 1);
    settle();
    controller().model().onCopyHere();
    // The earlier move is still the only transfer, so this press sent nothing.
    EXPECT_EQ(transfers_.size(), 1u);
    EXPECT_FALSE(controller().model().activeDestination());

    // Folder B: the reader learns it in the background, then the press reads again.
    host_->setFolderURL("file://" + path("B"));
    host_->finderWindows.front().title = "B";
    host_->post("AXTitleChanged", 1);
    settle();
    controller().model().onCopyHere();
    EXPECT_EQ(transfers_.back(), (Transfer{FileOpKind::copy, path("B"), {one}}));
    // The press reads the folder itself even though the background read had just learned it, so
    // files don't go to a folder the window has already left.
    EXPECT_EQ(testing::countInLog("shelf here: read Finder at the press: " + path("B")), 1);
}

TEST_F(ShelfWindowControllerTest, AnAbsolutePathTitleNamesTheFolderWithoutAsking) {
    host_->finderWindows.front().title = path("B");
    // Asking the host would give no folder, so the destination can only come from the title.
    host_->setFolderURL(std::nullopt);
    const std::string one = stage("one.txt");
    show();
    controller().model().onMoveHere();
    EXPECT_EQ(transfers_, (std::vector<Transfer>{{FileOpKind::move, path("B"), {one}}}));
    // No folder was read from the host at any point, not even for the press.
    EXPECT_EQ(host_->folderReads, 0);
}

TEST_F(ShelfWindowControllerTest, AnExplicitShowWithoutAFileManagerWindowUsesTheFallbackFrame) {
    host_->finderWindows.clear();
    show();
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(testing::countInLog("shelf attach: explicit show with fallback frame"), 1);
    // The main screen's visible frame stands in for the window.
    EXPECT_EQ(panel().frame().maxX(), 1440);
    // On its fallback frame the Shelf stays through the re-checks.
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval * 3);
    EXPECT_TRUE(panel().visible);
}

TEST_F(ShelfWindowControllerTest, ShowingWhileAnotherProgramIsInFrontHidesThenShowsAnyway) {
    host_->activate("org.other.Editor");
    controller();
    // Marked after the controller is made, so only lines from the show itself are looked at.
    mark();
    // Not announced: the "hiding" line is logged, yet the panel ends up visible, and without a
    // flash.
    controller().showShelf(std::nullopt, false);
    EXPECT_TRUE(saw("shelf attach: Finder is not frontmost; hiding Shelf"));
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(panel().flashes, 0);

    // A preferred folder counts as the file manager's context.
    controller().beginShelfClose();
    // Makes sure the panel starts out hidden, so its place below comes from the new show.
    panel().visible = false;
    controller().showShelf(path("B"), true);
    ASSERT_TRUE(controller().model().activeDestination());
    // The folder passed in wins over folder A of the window, while the panel still docks beside
    // that window.
    EXPECT_EQ(controller().model().activeDestination()->path, path("B"));
    EXPECT_EQ(panel().frame().x, 908);
}

TEST_F(ShelfWindowControllerTest, TheUsersHideStopsEverythingUntilTheNextShow) {
    stage("one.txt");
    show();
    controller().model().onRequestHide();
    EXPECT_FALSE(panel().visible);
    EXPECT_TRUE(controller().isClosing());
    EXPECT_FALSE(controller().isTracking());
    // Hiding also stops listening to the file manager, so a moving window can't bring the panel
    // back.
    EXPECT_FALSE(host_->observing);
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval * 2);
    // Pressed while closing, the action transfers nothing, although an item is staged.
    controller().model().onMoveHere();
    EXPECT_TRUE(transfers_.empty());
    show();
    EXPECT_TRUE(panel().visible);
    EXPECT_TRUE(controller().isTracking());
}

TEST_F(ShelfWindowControllerTest, WithoutTrustTheTimerAloneKeepsTheShelfPlaced) {
    // Set before the controller exists, so tracking starts without window notifications, as the
    // ax=false line below confirms.
    host_->trusted = false;
    stage("one.txt");
    show();
    EXPECT_TRUE(controller().model().accessibilityNeeded());
    EXPECT_FALSE(host_->observing);
    EXPECT_EQ(testing::countInLog("shelf attach: Accessibility not allowed yet; skipping AX reads of Finder"),
              1);
    EXPECT_EQ(testing::countInLog("shelf attach: Finder tracking started ax=false fallback=1.5s"), 1);
    // Frames come from the window list.
    EXPECT_EQ(panel().frame().x, 908);
    // Moved with no notification to hear about it; the next re-check at 1.5 seconds puts the panel
    // at 0 + 800 + 8 = 808.
    host_->finderWindows.front().bounds = {0, 100, 800, 600};
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval);
    EXPECT_EQ(panel().frame().x, 808);
}

TEST_F(ShelfWindowControllerTest, TheAutomationQuestionIsPutOnceAfterTheFirstItem) {
    automation_->answer = AutomationPermissionStatus::notDetermined;
    show();
    // A re-check on an empty Shelf must not ask; the question waits until something is staged.
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval);
    EXPECT_EQ(automation_->questionsAskingTheUser, 0);
    stage("one.txt");
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval);
    // The answer is logged once it is back on the main thread, after the question's own thread posts it.
    mainQueue_.pumpUntil(
        [] { return testing::countInLog("shelf here: Finder automation answer notDetermined") == 1; },
        testing::eventCeiling);
    settle();
    // The answer leaves the matter undecided, so it is these further re-checks that show the
    // question isn't repeated.
    advance(ShelfAttachmentPolicy::fallbackTrackingInterval * 3);
    EXPECT_EQ(automation_->questionsAskingTheUser, 1);
    EXPECT_EQ(testing::countInLog("shelf here: asking for Finder automation (first staged item)"), 1);
    EXPECT_EQ(testing::countInLog("shelf here: Finder automation answer notDetermined"), 1);
}

TEST_F(ShelfWindowControllerTest, AFullScreenWindowTakesTheShelfAlongAndLetsItSettleBack) {
    stage("one.txt");
    // The last value marks the window as full screen; the one before it says it isn't minimised.
    host_->finderWindows.front() = {1, {0, 0, 1440, 900}, "A", false, true};
    show();
    EXPECT_TRUE(panel().movesToActiveSpace);
    EXPECT_EQ(host_->finderWindows.front().fullScreen, true);

    host_->finderWindows.front() = {1, {100, 100, 800, 600}, "A"};
    // The window has left full screen but the panel has not reached the desktop in view, so it has
    // to go on moving with the active space.
    panel().onActiveSpace = false;
    host_->post("AXWindowResized", 1);
    // Thirty ticks outlast the 24 idle ones that end the following, so the slower looks have the
    // field to themselves.
    advance(8ms * 30);
    // Up to six more looks half a second apart while the panel is not on the desktop in view.
    advance(500ms * 3);
    EXPECT_TRUE(panel().movesToActiveSpace);
    panel().onActiveSpace = true;
    // The next look finds the panel on the desktop in view and lets it stop moving along.
    advance(500ms);
    EXPECT_FALSE(panel().movesToActiveSpace);
}

// A drop from another program leaves that program in front; the card must still grow to hold what
// it was given, beside the same window, although the docking decision waits for the file manager.
TEST_F(ShelfWindowControllerTest, ContentDroppedWhileAnotherProgramIsInFrontRefitsTheFrameAtOnce) {
    struct Case {
        Position position;
        // The tab's frame. At the bottom it lies 8 points under the window, 520 wide; at the right
        // it hangs from the window's top at 200 + 600 = 800, so y is 724.
        Rect emptyFrame;
    };
    // The window is 100, 200 (y-up) 800 × 600 on a 1440 × 875 visible frame.
    for (const Case& c : {Case{Position::bottom, {100, 200 - 8 - 44, 520, 44}},
                          Case{Position::right, {908, 800 - 76, 44, 76}}}) {
        SCOPED_TRACE(std::string(toString(c.position)));
        // On the second round the controller already exists, so the new position has to be picked
        // up by the show.
        Preferences::setShelfPosition(c.position);
        show();
        ASSERT_TRUE(panel().visible);
        ASSERT_EQ(panel().frame(), c.emptyFrame);
        host_->windowsAbove = {{9, "Other", 0, {0, 0, 500, 500}}};
        host_->activate("org.other.Painter");
        advance(150ms);
        // Makes sure the docking decision was made and kept the Shelf before anything is dropped
        // on it.
        ASSERT_TRUE(saw("shelf attach: activation kept Shelf bundle=org.other.Painter top=Other"));

        mark();
        // Named after the position, so each round stages a path of its own.
        stage(std::string(toString(c.position)) + ".png");
        const auto& model = controller().model();
        // Taken from the geometry code for one item and the model's own answer about the
        // destination line, so the test pins where the frame goes and not the row height.
        const double height = ShelfDockGeometry::contentHeight(1, false, 0, model.showsDestinationLine());
        EXPECT_TRUE(saw("shelf attach: Finder is not frontmost"));
        EXPECT_TRUE(panel().visible);
        // The edge nearest the window stays put: at the bottom the top remains at 192 and the card
        // grows downwards, at the right it hangs from 800 and widens from 44 to 320.
        const Rect grown = c.position == Position::bottom ? Rect{100, 200 - 8 - height, 520, height}
                                                          : Rect{908, 800 - height, 320, height};
        EXPECT_EQ(panel().frame(), grown);

        controller().model().clear();
        settle();
        EXPECT_EQ(panel().frame(), c.emptyFrame) << "emptied again";
        // Closes the Shelf and brings the file manager back to the front, so the second round
        // starts under the same conditions as the first.
        controller().closeShelf();
        host_->windowsAbove = {};
        host_->activate(FinderHost::finderBundleIdentifier);
        advance(150ms);
    }
}

TEST_F(ShelfWindowControllerTest, PositionAndSavedSets) {
    stage("one.txt");
    show();
    mark();
    // The stored position is the one already in use, so applying it must change and log nothing.
    controller().applyPositionPreference();
    EXPECT_EQ(linesSinceMark(), Lines{});
    // Moved right to leave room: at x = 100 a card 320 wide could not stand to the left of the
    // window.
    host_->finderWindows.front().bounds = {600, 100, 800, 600};
    controller().model().selectPosition(Position::left);
    EXPECT_TRUE(saw("shelf: position preference -> left"));
    EXPECT_EQ(panel().frame().maxX(), 600 - 8);
    // An unknown set is only reported in the log.
    controller().reopenSavedSet("NOPE");
    EXPECT_TRUE(saw("shelf set: reopen id=NOPE not found"));
}

// A session that hides every window (Wayland): the Shelf floats, says why once, keeps no folder it
// could not keep current (the footer says why instead), and polls nothing.
TEST_F(ShelfWindowControllerTest, WhereNoWindowCanBeSeenTheShelfFloatsSaysWhyOnceAndPollsNothing) {
    // Put in place before stage() makes the controller, which picks its host at that moment.
    sessionHost_ = std::make_shared<AbsentFinderHost>(
        "the file manager draws its windows through Wayland, where X11 cannot see them");
    stage("a.txt");
    // Even a folder named outright isn't kept as the destination here, since nothing could tell
    // when the window leaves it.
    controller().showShelf(path("A"), true);
    settle();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(controller().model().windowsUnseen());
    // The line shows without a destination, as it now carries the reason.
    EXPECT_TRUE(controller().model().showsDestinationLine());
    EXPECT_EQ(controller().model().activeDestination(), std::nullopt);
    EXPECT_FALSE(controller().isTracking());
    EXPECT_EQ(
        testing::countInLog("shelf: the file manager draws its windows through Wayland, where X11 cannot "
                            "see them; the Shelf floats on its own"),
        1);

    // A minute shown: not one line. An item added and a second show: nothing about following.
    mark();
    // Forty steps of 1.5 seconds make the minute. They are taken one by one so that each interval
    // also settles.
    for (int tick = 0; tick < 40; ++tick)
        advance(1500ms);
    EXPECT_EQ(linesSinceMark(), Lines{});
    stage("b.txt");
    controller().showShelf(std::nullopt, false);
    settle();
    advance(1500ms);
    EXPECT_EQ(countStartingWith("shelf attach: Finder"), 0);
    EXPECT_EQ(countStartingWith("shelf attach: transient"), 0);
    // The slash catches a destination at any absolute path, while a line saying there is none may
    // still be logged.
    EXPECT_EQ(countStartingWith("shelf here: destination /"), 0);
    EXPECT_FALSE(controller().isTracking());
}

} // namespace
} // namespace veltrip

namespace veltrip {
namespace {

// No file manager runs while the Shelf is shown: said once, then nothing for two minutes of looks,
// until one of its windows is seen; then gone again, said once more.
TEST_F(ShelfWindowControllerTest, WithoutAFileManagerTheLogSaysSoOnceUntilAWindowIsBack) {
    // Neither a process nor a window: the controller has to tell this state from a file manager
    // with all its windows closed.
    host_->pid.reset();
    host_->finderWindows.clear();
    // Marked before the controller is made, so its first lines are counted as well.
    mark();
    stage("a.txt");
    show();
    advance(1500ms);
    EXPECT_EQ(count("shelf attach: Finder is not running"), 1);
    EXPECT_EQ(count("shelf attach: CGWindowList found no Finder window"), 1);
    EXPECT_EQ(count("shelf attach: no visible Finder window"), 1);
    // Two minutes of looks add nothing.
    mark();
    // Eighty looks of 1.5 seconds make the two minutes.
    for (int tick = 0; tick < 80; ++tick)
        advance(1500ms);
    EXPECT_EQ(linesSinceMark(), Lines{});

    host_->pid = 4242;
    host_->finderWindows = {{1, {100, 100, 800, 600}, "A"}};
    host_->windowsAbove = {};
    // A single look with the window present is enough to end the silence, so the next
    // disappearance counts as news.
    advance(1500ms);
    host_->pid.reset();
    host_->finderWindows.clear();
    mark();
    for (int tick = 0; tick < 10; ++tick)
        advance(1500ms);
    // Ten looks without the file manager and one line: the message is due again after a sighting,
    // but still only once.
    EXPECT_EQ(count("shelf attach: Finder is not running"), 1);
}

// The front window shows something no files go into, or its title fits two folders: no
// destination, and the footer's reason is the model's.
TEST_F(ShelfWindowControllerTest, AWindowShowingNoFolderOffersNoneAndSaysWhat) {
    struct Case {
        const char* name;
        FolderlessView view;
    };
    // Both folders exist, so a title ending in "y — Dolphin" can mean the folder of that full
    // name, or the folder y followed by a program's name.
    std::filesystem::create_directories(path("y \u2014 Dolphin"));
    std::filesystem::create_directories(path("y"));
    for (const Case& c :
         {Case{"trash", {FolderlessView::Kind::trash, {}}},
          Case{"two folders", {FolderlessView::Kind::twoFolders, {path("y"), path("y \u2014 Dolphin")}}}}) {
        SCOPED_TRACE(c.name);
        // A title that starts with "/" and is itself a folder on disk is still no folder then.
        host_->finderWindows.front().title = path("y \u2014 Dolphin");
        host_->finderWindows.front().folderless = c.view;
        // The host has no address to give either, so the reason attached to the window is all
        // there is to go by.
        host_->setFolderURL(std::nullopt);
        stage("one.txt");
        show();
        EXPECT_EQ(controller().model().activeDestination(), std::nullopt);
        EXPECT_EQ(controller().model().folderlessView(), c.view);
        EXPECT_TRUE(controller().model().showsDestinationLine());
        // Starts empty, so the check below can tell an answer that never came from one that says
        // "no folder".
        std::optional<CurrentFinderFolder> read;
        controller().finderWindowLocator().readCurrentFolder(
            [&](CurrentFinderFolder folder) { read = folder; });
        settle();
        ASSERT_TRUE(read);
        // A direct read must give the same reason as the model, not just an empty result.
        EXPECT_EQ(*read, CurrentFinderFolder::noFolder(c.view));
        controller().model().onMoveHere();
        EXPECT_EQ(transfers_, std::vector<Transfer>{});
    }
    // A folder again: the reason goes.
    host_->finderWindows.front().title = path("B");
    // Title and reason have to change together: while the reason was set, an absolute path in the
    // title didn't count as a folder.
    host_->finderWindows.front().folderless.reset();
    show();
    ASSERT_TRUE(controller().model().activeDestination());
    EXPECT_EQ(controller().model().activeDestination()->path, path("B"));
    EXPECT_EQ(controller().model().folderlessView(), std::nullopt);
}

// Docked, the panel stays above the window it follows (in every state of it); floating, above none.
TEST_F(ShelfWindowControllerTest, TheDockedPanelStaysAboveTheWindowItFollows) {
    stage("one.txt");
    // A full-screen window, the state in which a panel would most easily end up behind it.
    host_->finderWindows.front() = {1, {0, 0, 1440, 900}, "A", false, true};
    show();
    // The number is the window's own from the host's list, so the panel knows which one to stay
    // above.
    EXPECT_EQ(panel().followedWindow, std::optional<std::uint32_t>(1));
    Preferences::setShelfPosition(Position::floating);
    // The preference alone doesn't reach a controller that is already running; this call makes it
    // take the new position.
    controller().applyPositionPreference();
    show();
    EXPECT_EQ(panel().followedWindow, std::nullopt);
}

} // namespace
} // namespace veltrip
