// The keyboard shuttle end to end on an X desktop of the test's own with GNOME Files: the keys
// pressed through XTest reach the app's grabs, stage the file manager's selection and drop the
// Shelf into the folder its window shows.
#include "AppProcess.h"
#include "EventCeiling.h"
#include "EventPump.h"
#include "FileManagerCall.h"
#include "QtTestApp.h"
#include "RecordingWorkspace.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFolderChooser.h"
#include "SelectionReads.h"
#include "TempHome.h"
#include "XDesktop.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/Shelf/FinderWindowLocator.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripDesktop/QtPasteboard.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <fstream>
#include <memory>
#include <optional>

namespace veltrip {
namespace {

using Strings = std::vector<std::string>;

constexpr std::uint32_t controlL = 0xffe3, altL = 0xffe9;

class KeyboardShuttleDesktopTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        desktop_.emplace();
        ASSERT_TRUE(desktop_->ready())
            << "Xvfb or openbox did not start (scripts/install-deps installs them)";
        ASSERT_TRUE(desktop_->startSessionBus()) << "dbus-daemon did not start";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_.emplace();
        AppServices services{mainQueue_, scheduler_, alerts_, folders_, workspace_, pasteboard_};
        services.finderHost = FinderHost::forSession();
        delegate_ = std::make_unique<AppDelegate>(QStringList{}, services);
    }
    void TearDown() override {
        delegate_.reset();
        application_.reset();
        TempHome::TearDown();
    }

    // Both the app's main queue and the window system's events, until `done` or the bound.
    bool pumpUntil(const std::function<bool()>& done) {
        return testing::pumpUntil(done, testing::eventCeilingMilliseconds, [this] { mainQueue_.pump(); });
    }

    // Waits until the file manager's front window has loaded and shows `selected`.
    bool waitUntilSelected(const Strings& selected) {
        return testing::readsSelection(selected, {}, [this] { mainQueue_.pump(); });
    }

    // Waits until the app reads `folder` as the file manager's front window's folder.
    bool waitUntilFrontFolder(const std::string& folder) {
        struct Read {
            std::optional<CurrentFinderFolder> answer;
            bool inFlight = false;
        };
        // Shared with a read still in flight when the wait ends.
        const auto read = std::make_shared<Read>();
        return pumpUntil([&] {
            if (!read->inFlight) {
                read->inFlight = true;
                delegate_->finderWindowLocator().readCurrentFolder([read](CurrentFinderFolder answer) {
                    read->answer = std::move(answer);
                    read->inFlight = false;
                });
            }
            return read->answer == CurrentFinderFolder::folder(folder);
        });
    }

    void press(char letter) { desktop_->typeChord({controlL, altL, static_cast<std::uint32_t>(letter)}); }

    ShelfModel& model() { return delegate_->shelf().shelfWindowController().model(); }
    Strings staged() {
        Strings paths;
        for (const auto& item : model().items())
            paths.push_back(item.path);
        return paths;
    }
    ResultHUDWindowController& hud() { return delegate_->jobSteps().resultHUDWindowController(); }

    std::optional<testing::XDesktop> desktop_;
    std::optional<testing::QtTestApp> application_;
    PumpedMainQueue mainQueue_;
    ManualScheduler scheduler_;
    testing::ScriptedAlertPresenter alerts_;
    testing::ScriptedFolderChooser folders_;
    testing::RecordingWorkspace workspace_;
    QtPasteboard pasteboard_;
    std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(KeyboardShuttleDesktopTest, StagesTheSelectionThenDropsTheSelectedItemsIntoTheFrontFolder) {
    const Strings files{path("work/a.txt"), path("work/b.txt"), path("work/c.txt")};
    for (const auto& file : files)
        writeFile(file, file.substr(file.size() - 5));
    writeFile(path("dest/.keep"), "");
    model().add({files[0]});
    delegate_->shelf().setKeyboardShuttleEnabled(true);
    ASSERT_EQ(testing::logMessages().back(), "shuttle: enabled (3 hotkeys registered)");

    // An empty Shelf has nothing to drop.
    model().clear();
    press('d');
    ASSERT_TRUE(pumpUntil([] { return testing::logged("shuttle: drop but Shelf is empty"); }));
    EXPECT_EQ(hud().detailText(), "Stage items with Ctrl+Alt+S first.");
    model().add({files[0]});

    testing::callFileManager("ShowItems", files[0]);
    ASSERT_TRUE(waitUntilSelected({files[0]})) << "GNOME Files did not show the folder";
    desktop_->typeChord({controlL, 'a'});
    QGuiApplication::clipboard()->setText("earlier text");

    press('s');
    ASSERT_TRUE(pumpUntil([] { return testing::logged("shuttle: staged 3 item(s) to Shelf"); }));
    EXPECT_EQ(staged(), (Strings{files[0], files[1], files[2]}));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "earlier text");

    // The drop takes the Shelf's selection into the folder the front window shows, once the new
    // window is in front and shows it.
    testing::callFileManager("ShowFolders", path("dest"));
    ASSERT_TRUE(waitUntilFrontFolder(path("dest"))) << "GNOME Files did not show the destination";
    ASSERT_TRUE(waitUntilSelected({}));
    model().select({model().items()[1].id});
    press('d');
    ASSERT_TRUE(
        pumpUntil([&] { return testing::logged("shuttle: dropping 1 item(s) into " + path("dest")); }));
    bool done = false;
    delegate_->fileJobs().afterFileJobs([&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    pumpUntil([&] { return staged().size() == 2; });
    EXPECT_EQ(readFile(path("dest/b.txt")), "b.txt");
    EXPECT_FALSE(exists(files[1]));
    EXPECT_EQ(staged(), (Strings{files[0], files[2]}));

    // The Shelf key puts a visible Shelf away and brings a hidden one back.
    ShelfWindowController& shelf = delegate_->shelf().shelfWindowController();
    delegate_->shelf().showShelf();
    ASSERT_TRUE(pumpUntil([&] { return shelf.panel().isVisible(); }));
    press('a');
    ASSERT_TRUE(pumpUntil([] { return testing::logged("shelf: user hid the Shelf"); }));
    EXPECT_FALSE(shelf.panel().isVisible());
    EXPECT_TRUE(shelf.isClosing());
    press('a');
    ASSERT_TRUE(pumpUntil([&] { return shelf.panel().isVisible(); }));
    EXPECT_FALSE(shelf.isClosing());
}

} // namespace
} // namespace veltrip
