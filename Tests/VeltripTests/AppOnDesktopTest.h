#pragma once

#include "EventPump.h"
#include "FileManagerCall.h"
#include "RecordingWorkspace.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFolderChooser.h"
#include "TempHome.h"
#include "XDesktop.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripDesktop/QtMainQueue.h"
#include "VeltripDesktop/QtPasteboard.h"
#include "VeltripDesktop/QtScheduler.h"
#include "VeltripDesktop/X11FinderHost.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace veltrip::testing {

// The app in this process on an X11 desktop the test starts itself: Xvfb, openbox and a session bus
// of its own that starts the one file manager under test when it is first asked, as a desktop would.
// The app runs on the desktop's event loop and reads the file manager's windows through X11.
class AppOnDesktopTest : public TempHome {
protected:
    void startApp(const XDesktop::Options& options, XDesktop::FileManager fileManager) {
        desktop_ = std::make_unique<XDesktop>(options);
        ASSERT_TRUE(desktop_->ready())
            << "Xvfb or openbox did not start (scripts/install-deps installs them)";
        busStarted_ = desktop_->startSessionBus(fileManager);
        ASSERT_TRUE(busStarted_) << "dbus-daemon did not start";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
        AppServices services{mainQueue_, scheduler_, alerts_, folders_, workspace_, pasteboard_};
        host_ = std::shared_ptr<X11FinderHost>(X11FinderHost::connect());
        ASSERT_NE(host_, nullptr);
        services.finderHost = host_;
        // Named as the app names it: after whoever owns the file-manager service on this bus.
        services.fileManagerOwner = FileManagerOwner::following();
        delegate_ = std::make_unique<AppDelegate>(QStringList{}, services);
        delegate_->shelf().installShelfCallbacks();
    }
    void TearDown() override {
        delegate_.reset();
        host_.reset();
        application_.reset();
        desktop_.reset();
        TempHome::TearDown();
    }

    // Asks the file manager to show `folder`, as the app's own "open" does; it starts on this call.
    static void showFolder(const std::string& folder) { callFileManager("ShowFolders", folder); }
    ShelfWindowController& shelf() { return delegate_->shelf().shelfWindowController(); }
    // Waits for a new front window of the file manager, other than those of `before`, and makes room
    // for the Shelf on its right.
    std::optional<FinderHost::WindowID> newFrontWindowWithRoom(const std::set<FinderHost::WindowID>& before) {
        std::optional<FinderHost::WindowID> window;
        if (!pumpUntil([&] {
                window = shelf().finderWindowLocator().focusedFinderAXWindow();
                return window && before.count(*window) == 0;
            }))
            return std::nullopt;
        const std::string id = std::to_string(*window);
        runProcess({"/bin/sh", "-c", "xdotool windowsize " + id + " 600 400 windowmove " + id + " 40 60"});
        if (!pumpUntil([&] {
                const auto frame = host_->frame(*window);
                return frame && frame->width < 700;
            }))
            return std::nullopt;
        return window;
    }
    // Whether the Shelf stands for `folder`.
    bool destinationIs(const std::string& folder) {
        const auto& destination = shelf().model().activeDestination();
        return destination && destination->path == folder;
    }
    // Puts a file on the Shelf as the menu program's Add to Shelf does.
    void stage(const std::string& file) {
        delegate_->process(VTCommand(VTCommand::Verb::addToShelf, {file}, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt, "CMD", Date::now()));
    }

    std::unique_ptr<XDesktop> desktop_;
    bool busStarted_ = false;
    std::unique_ptr<QApplication> application_;
    QtMainQueue mainQueue_;
    QtScheduler scheduler_;
    ScriptedAlertPresenter alerts_;
    ScriptedFolderChooser folders_;
    RecordingWorkspace workspace_;
    QtPasteboard pasteboard_;
    std::shared_ptr<X11FinderHost> host_;
    std::unique_ptr<AppDelegate> delegate_;

private:
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
};

} // namespace veltrip::testing
