// The file manager's windows as the Shelf reads them, over a scripted host: frames and their
// sources, the desktop and full-screen tests, the folder of the front window with the folder
// reader behind it, and the window observer.
#include "AppProcess.h"
#include "Fakes/FakeFinderHost.h"
#include "TempHome.h"

#include "Veltrip/Shelf/FinderAXObserver.h"
#include "Veltrip/Shelf/FinderWindowLocator.h"

#include "VeltripPlatform/PumpedMainQueue.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veltrip {
namespace {

using namespace std::chrono_literals;
using Access = FinderFrontFolderReader::Access;

// The locator, its folder reader and the window observer run for real against a fake window system
// and a fake permission question. A test changes the fakes' fields, asks the object under test,
// and then often checks the log too, because several situations give the same empty answer and
// only the log line tells them apart.
class FinderWindowLocatorTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        std::filesystem::create_directories(path("A"));
        // One screen, 900 high. Top-left rectangles are flipped by this height: a window at y 100
        // and 600 high comes out at 900 - 100 - 600 = 200.
        host_.screenList = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}, {0, 0, 1440, 900}}};
        host_.finderWindows = {{1, {100, 100, 800, 600}, "A"}};
        // The flag belongs to the class, not to a locator, so a value left by an earlier test in
        // the same process would carry over.
        FinderAXAccess::loggedNotAllowed = false;
    }
    void TearDown() override {
        // The locator goes while the temporary home, the fakes and the queue still exist.
        locator_.reset();
        TempHome::TearDown();
    }
    // Built on the first call, so a test can prepare the fakes before the locator exists. Later
    // calls return the same object with the state it has gathered, and reader() builds it too if
    // it comes first.
    FinderWindowLocator& locator() {
        if (!locator_)
            locator_ = std::make_unique<FinderWindowLocator>(host_, automation_, mainQueue_);
        return *locator_;
    }
    FinderFrontFolderReader& reader() { return locator().finderFolderReader(); }
    // A background read completes only as the main queue is pumped. On a timeout the ASSERT leaves
    // this helper alone; the calling test carries on.
    void waitForReads() {
        ASSERT_TRUE(mainQueue_.pumpUntil([this] { return !reader().readInFlight(); }, 5s));
    }

    // Declared before locator_: members are destroyed in reverse order, so the locator cannot
    // outlive what it was built on.
    testing::FakeFinderHost host_;
    testing::FakeFinderAutomation automation_;
    PumpedMainQueue mainQueue_;
    std::unique_ptr<FinderWindowLocator> locator_;
};

// The steps build on each other, each taking away or restoring one source: focused window, main
// window, window list. The source name describes the latest frame read and is "-" before the
// first.
TEST_F(FinderWindowLocatorTest, FramesComeFromTheWindowThenTheWindowListElseNone) {
    EXPECT_EQ(locator().lastFrameSource(), "-");
    EXPECT_EQ(locator().focusedFinderWindowFrame(), (Rect{100, 200, 800, 600}));
    EXPECT_EQ(locator().lastFrameSource(), "ax");

    // No window reads: the window list answers.
    host_.focusedResult = FinderHost::cannotComplete;
    // An empty list makes the main window read fail too, which is the -25212 in the log line
    // beside the focused read's -25204. The copy restores the window further down.
    auto mainRead = host_.finderWindows;
    host_.finderWindows.clear();
    host_.windowsAbove = {{7, "Finder", 0, {10, 20, 300, 200}}};
    // The window list also uses top-left coordinates: 900 - 20 - 200 = 680.
    EXPECT_EQ(locator().focusedFinderWindowFrame(), (Rect{10, 680, 300, 200}));
    EXPECT_EQ(locator().lastFrameSource(), "cgfallback");
    EXPECT_EQ(testing::countInLog("shelf attach: AX Finder window unavailable focused=-25204 main=-25212"),
              1);

    host_.windowsAbove.clear();
    EXPECT_EQ(locator().focusedFinderWindowFrame(), std::nullopt);
    EXPECT_EQ(locator().lastFrameSource(), "none");
    EXPECT_EQ(testing::countInLog("shelf attach: CGWindowList found no Finder window"), 1);

    // The focused read failing but the main window read succeeding gives the main window.
    host_.finderWindows = mainRead;
    // The focused read still fails here, so window 1 can only have come from the main window read.
    EXPECT_EQ(locator().focusedFinderAXWindow(), 1u);

    // With the focused read working again, the two empty answers that follow are due to the
    // minimized window and then to the missing process, as the two log counts confirm.
    host_.focusedResult = FinderHost::success;
    host_.finderWindows.front().minimized = true;
    EXPECT_EQ(locator().focusedFinderAXWindow(), std::nullopt);
    host_.pid.reset();
    EXPECT_EQ(locator().focusedFinderAXWindow(), std::nullopt);
    EXPECT_EQ(testing::countInLog("shelf attach: Finder window is minimized"), 1);
    EXPECT_EQ(testing::countInLog("shelf attach: Finder is not running"), 1);
}

// Only the window's type tells the desktop: a window that fills the screen, maximized on a screen
// without a panel or in full screen, is a window to follow.
TEST_F(FinderWindowLocatorTest, OnlyAWindowOfTheDesktopsTypeIsTheDesktop) {
    // bounds, desktop and fullScreen are fed to the fake; followed is the expected result.
    struct Case {
        const char* name;
        Rect bounds;
        bool desktop;
        bool fullScreen;
        bool followed;
    };
    // Size must not decide: a window covering exactly 1440 x 900 is followed, while one of 1000 x
    // 700 with the desktop type is not.
    const Case cases[] = {
        {"maximized", {0, 0, 1440, 900}, false, false, true},
        {"full screen", {0, 0, 1440, 900}, false, true, true},
        {"ordinary", {100, 100, 800, 600}, false, false, true},
        {"desktop", {1, 0, 1440, 899}, true, false, false},
        {"desktop smaller than the screen", {0, 0, 1000, 700}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.finderWindows = {{1, c.bounds, "A"}};
        host_.finderWindows.front().desktop = c.desktop;
        host_.finderWindows.front().fullScreen = c.fullScreen;
        const Rect frame = *locator().appKitFrameFromTopLeftBounds(c.bounds);
        EXPECT_EQ(locator().focusedFinderWindowFrame(),
                  c.followed ? std::optional<Rect>(frame) : std::nullopt);
        // A desktop ends the search under its own source name; the locator does not go on to the
        // window list.
        EXPECT_EQ(locator().lastFrameSource(), c.followed ? "ax" : "desktop");
        EXPECT_EQ(locator().lastFrameIsFullScreen(), c.fullScreen);
        EXPECT_EQ(locator().finderShowsAWindow(), c.followed);
        EXPECT_EQ(locator().finderHasAWindowPutAway(), c.fullScreen);
    }
    // Read again with the same numbers, a desktop is logged once.
    EXPECT_EQ(locator().focusedFinderWindowFrame(), std::nullopt);
    // The numbers are the flipped frames: 900 - 0 - 899 = 1 and 900 - 0 - 700 = 200. The second
    // frame was read again just above and still has one line.
    for (const char* numbers : {"1,1 1440x899", "0,200 1000x700"})
        EXPECT_EQ(testing::countInLog(std::string("shelf attach: ignoring Finder desktop frame=") + numbers +
                                      " subrole=_NET_WM_WINDOW_TYPE_DESKTOP"),
                  1);
    EXPECT_EQ(testing::countInLog("shelf attach: ignoring Finder desktop frame=0,0 1440x900"), 0);
}

TEST_F(FinderWindowLocatorTest, AWindowOnTheSecondScreenIsConvertedWithThatScreen) {
    // A 1024 × 1024 screen right of the main one, reaching 224 points lower.
    host_.screenList.push_back({{1440, -124, 1024, 1024}, {1440, -124, 1024, 1024}, {1440, 0, 1024, 1024}});
    // Both screens have their top edge at 900 counted from the bottom (-124 + 1024 and 0 + 900),
    // so a window 100 below the top and 300 high lands at 500 on either.
    EXPECT_EQ(locator().appKitFrameFromTopLeftBounds({1500, 100, 400, 300}), (Rect{1500, 500, 400, 300}));
    EXPECT_EQ(locator().appKitFrameFromTopLeftBounds({100, 100, 400, 300}), (Rect{100, 500, 400, 300}));
    // Without a screen there is no height to flip by, so the answer is empty and not a guessed
    // rectangle.
    host_.screenList.clear();
    EXPECT_EQ(locator().appKitFrameFromTopLeftBounds({100, 100, 400, 300}), std::nullopt);
}

TEST_F(FinderWindowLocatorTest, FrontmostAndContext) {
    host_.finderActive = false;
    host_.frontmost = "org.other.Editor";
    // Another program in front by its identifier, even with a file-manager window on top.
    EXPECT_FALSE(locator().isFinderFrontmost());
    EXPECT_FALSE(locator().isFinderContextActive(true));
    // With no identifier for the program in front, the top window decides instead.
    host_.frontmost.reset();
    EXPECT_TRUE(locator().isFinderFrontmost()); // the top window is the file manager's
    host_.selfActive = true;
    EXPECT_TRUE(locator().isFinderContextActive(true));
    host_.frontmost = "org.other.Editor";
    host_.selfActive = false;
    // Another program is in front, but a Veltrip window is on top. Only the argument differs
    // between the two calls below, and it alone decides whether that window keeps the context
    // active.
    host_.windowsAbove = {{9, "Veltrip", 0, {0, 0, 10, 10}}};
    EXPECT_TRUE(locator().isFinderContextActive(true));
    EXPECT_FALSE(locator().isFinderContextActive(false));
}

TEST_F(FinderWindowLocatorTest, AnAbsolutePathTitleIsTheFolderOnlyWhenItIsOne) {
    host_.finderWindows.front().title = path("A");
    EXPECT_EQ(locator().focusedFinderPath(1), path("A"));
    EXPECT_FALSE(reader().inUse());
    // The title still looks like a path, but no such folder exists. It is rejected without any
    // folder read reaching the host.
    host_.finderWindows.front().title = path("gone");
    EXPECT_EQ(locator().focusedFinderPath(1), std::nullopt);
    EXPECT_EQ(host_.folderReads, 0);
    EXPECT_EQ(testing::countInLog("shelf here: using AX Finder title fallback " + path("A")), 1);
}

// A window that names its folder itself (Nemo's and Thunar's titles) needs no reader, for the Shelf
// as for a press.
TEST_F(FinderWindowLocatorTest, TheWindowsOwnDocumentComesFirst) {
    std::filesystem::create_directories(path("B"));
    host_.finderWindows.front().title = "B - Thunar";
    host_.finderWindows.front().document = "file://" + path("B");
    // Switched on beforehand so that the check below proves the window's own document switches the
    // reader off again.
    reader().setInUse(true);
    EXPECT_EQ(locator().focusedFinderPath(1), path("B"));
    EXPECT_FALSE(reader().inUse());
    std::vector<CurrentFinderFolder> answers;
    // The answer arrives during the call, since nothing pumps the queue before it is checked.
    locator().readCurrentFolder([&](CurrentFinderFolder folder) { answers.push_back(folder); });
    EXPECT_EQ(answers, std::vector<CurrentFinderFolder>{CurrentFinderFolder::folder(path("B"))});
    EXPECT_EQ(host_.folderReads, 0);
    EXPECT_EQ(automation_.questionsAskingTheUser, 0);
}

// The first request comes back empty but puts the reader in use and starts a read. Once that read
// has finished, the same request finds the folder.
TEST_F(FinderWindowLocatorTest, APlainTitleGetsItsFolderFromTheReaderForThatTitleOnly) {
    host_.setFolderURL("file://" + path("A"));
    EXPECT_EQ(locator().focusedFinderPath(1), std::nullopt);
    EXPECT_TRUE(reader().inUse());
    EXPECT_EQ(testing::countInLog("shelf here: no Finder folder yet for window \"A\", access unknown"), 1);
    waitForReads();
    EXPECT_EQ(reader().access(), Access::allowed);
    EXPECT_EQ(locator().focusedFinderPath(1), path("A"));
    // Lets any read started by the request above finish before the host's folder is taken away.
    waitForReads();
    // The folder remembered for "A" must not be handed out for a window with another title.
    host_.finderWindows.front().title = "Other";
    host_.setFolderURL(std::nullopt);
    EXPECT_EQ(locator().focusedFinderPath(1), std::nullopt);
    // Logged once per title.
    EXPECT_EQ(locator().focusedFinderPath(1), std::nullopt);
    EXPECT_EQ(testing::countInLog("shelf here: no Finder folder yet for window \"Other\", access allowed"),
              1);
}

TEST_F(FinderWindowLocatorTest, ReadingTheCurrentFolderForAPress) {
    std::vector<CurrentFinderFolder> answers;
    const auto record = [&](CurrentFinderFolder folder) { answers.push_back(folder); };
    host_.finderWindows.front().title = path("A");
    locator().readCurrentFolder(record);
    EXPECT_EQ(answers, std::vector<CurrentFinderFolder>{CurrentFinderFolder::folder(path("A"))});

    // A plain title needs the reader, so this answer comes later through the queue, unlike the
    // first one.
    host_.finderWindows.front().title = "A";
    host_.setFolderURL("file://" + path("A"));
    locator().readCurrentFolder(record);
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return answers.size() == 2; }, 5s));
    EXPECT_EQ(answers.back(), CurrentFinderFolder::folder(path("A")));

    // A refusal wins over what is already known: the folder of "A" was read a moment ago and the
    // host would still give it.
    automation_.answer = AutomationPermissionStatus::denied;
    locator().readCurrentFolder(record);
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return answers.size() == 3; }, 5s));
    EXPECT_EQ(answers.back(), CurrentFinderFolder::accessRefused());
    // Two of the three presses asked the user; the one with a path as its title did not need to.
    EXPECT_EQ(automation_.questionsAskingTheUser, 2);
    EXPECT_EQ(testing::countInLog("finder folder: read for a press: access refused, no folder"), 1);
}

TEST_F(FinderWindowLocatorTest, TheReaderSendsOneReadAtATimeAndTellsOnlyOfChanges) {
    int changes = 0;
    reader().onChange = [&] { ++changes; };
    automation_.answer = AutomationPermissionStatus::notDetermined;
    reader().readInBackground("A");
    reader().readInBackground("A");
    waitForReads();
    // Two requests in a row cost one question, because the second came while the first was in
    // flight.
    EXPECT_EQ(automation_.questions, 1);
    EXPECT_EQ(host_.folderReads, 0); // nothing is asked without permission
    EXPECT_EQ(reader().access(), Access::neverAsked);
    EXPECT_EQ(changes, 1);

    reader().readInBackground("A");
    waitForReads();
    EXPECT_EQ(automation_.questions, 2);
    // The second read ended in the same state as the first, so onChange stayed silent.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(automation_.questionsAskingTheUser, 0);

    // At the press: only while the reader is the source and allowed.
    automation_.answer = AutomationPermissionStatus::granted;
    host_.setFolderURL("file://" + path("A"));
    // The reader is not in use and its last known access is still neverAsked, so this call reads
    // nothing although permission would now be granted.
    reader().readNow("A");
    EXPECT_EQ(host_.folderReads, 0);
    reader().readInBackground("A");
    waitForReads();
    reader().setInUse(true);
    // The background read was for "A", so an entry for "B" can only come from this call. It is
    // checked without pumping, which shows that the read is done on return.
    reader().readNow("B");
    EXPECT_EQ(reader().memo().pathForWindowTitle("B"), path("A"));
    EXPECT_EQ(testing::countInLog("shelf here: read Finder at the press: " + path("A")), 1);
}

TEST_F(FinderWindowLocatorTest, TheObserverRegistersForwardsAndStops) {
    FinderAXObserver observer(host_);
    std::vector<std::string> heard;
    EXPECT_TRUE(observer.start(4242, [&](const std::string& name) { heard.push_back("first " + name); }));
    EXPECT_EQ(host_.applicationNotifications.size(), 3u);
    // Starting again for the same process only swaps the handler.
    EXPECT_TRUE(observer.start(4242, [&](const std::string& name) { heard.push_back(name); }));
    // Window notifications are registered apart from the three for the application. Observing the
    // same window twice must not make a single post arrive twice.
    observer.observeWindow(1);
    EXPECT_EQ(host_.windowNotifications[1].size(), 6u);
    observer.observeWindow(1);
    host_.post("AXWindowMoved", 1);
    host_.post("AXWindowCreated");
    EXPECT_EQ(heard, (std::vector<std::string>{"AXWindowMoved", "AXWindowCreated"}));

    observer.observeWindow(std::nullopt);
    // Looked up with count, because indexing the map would create the entry whose absence is being
    // checked.
    EXPECT_EQ(host_.windowNotifications.count(1), 0u);
    EXPECT_EQ(observer.observedWindow(), std::nullopt);

    observer.stop();
    host_.post("AXWindowCreated");
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_FALSE(host_.observing);
}

TEST_F(FinderWindowLocatorTest, TheObserverCountsAlreadyRegisteredAsAddedAndLogsTheRest) {
    FinderAXObserver observer(host_);
    // One notification counts as added and another is refused. The observer still starts, and the
    // refusal is only logged.
    host_.registrationResults = {{"AXFocusedWindowChanged", FinderHost::notificationAlreadyRegistered},
                                 {"AXMainWindowChanged", FinderHost::notificationUnsupported}};
    EXPECT_TRUE(observer.start(4242, [](const std::string&) {}));
    EXPECT_EQ(testing::countInLog("shelf attach: Finder AX app notification AXMainWindowChanged unavailable "
                                  "result=-25207"),
              1);
    // Needed before the next start: for a process already observed, start only swaps the handler
    // and would not register anything anew.
    observer.stop();

    // With all three application notifications refused there is nothing to listen to, so start
    // fails and leaves the observer stopped.
    host_.registrationResults = {{"AXFocusedWindowChanged", FinderHost::notificationUnsupported},
                                 {"AXMainWindowChanged", FinderHost::notificationUnsupported},
                                 {"AXWindowCreated", FinderHost::notificationUnsupported}};
    EXPECT_FALSE(observer.start(4242, [](const std::string&) {}));
    EXPECT_FALSE(observer.isRunning());
    EXPECT_EQ(testing::countInLog("shelf attach: Finder AX app notifications unavailable"), 1);

    // Here creating the observer fails already, which has a log line of its own with the process
    // and the result.
    host_.startResult = FinderHost::cannotComplete;
    EXPECT_FALSE(observer.start(4242, [](const std::string&) {}));
    EXPECT_EQ(testing::countInLog("shelf attach: AXObserverCreate failed pid=4242 result=-25204"), 1);
}

} // namespace
} // namespace veltrip
