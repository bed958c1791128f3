#pragma once

#include "AppProcess.h"
#include "EventCeiling.h"
#include "QtTestApp.h"
#include "RecordingWorkspace.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFolderChooser.h"
#include "TempHome.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/Activity/ActivityHistoryWindowController.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/CopyVerification.h"
#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripCore/History/ActivityHistoryStore.h"
#include "VeltripDesktop/QtPasteboard.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>

namespace veltrip::testing {

// An app delegate on a pumped main queue with scripted alerts and a recording file manager, for
// tests that drive whole file jobs through the app's handlers.
class AppJobsTest : public TempHome {
protected:
    void TearDown() override {
        delegate_.reset();
        TempHome::TearDown();
    }

    AppDelegate& delegate() {
        if (!delegate_) {
            AppServices services{mainQueue_, scheduler_, alerts_, folders_, workspace_, pasteboard_};
            if (copyOverride_)
                services.fileOps.copy = copyOverride_;
            if (moveOverride_)
                services.fileOps.move = moveOverride_;
            if (hasher_)
                services.copyHasher = hasher_;
            if (tagStore_)
                services.tagStore = tagStore_;
            if (setupHealthSystem_)
                services.setupHealthSystem = *setupHealthSystem_;
            if (finderHost_)
                services.finderHost = finderHost_;
            delegate_ = std::make_unique<AppDelegate>(QStringList{}, services);
        }
        return *delegate_;
    }

    // Sends the command as the menu program would and lets every job it starts run to its end.
    void send(VTCommand::Verb verb, std::vector<std::string> paths, std::optional<std::string> target) {
        delegate().process(VTCommand(verb, std::move(paths), std::move(target), std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, "CMD", Date::now()));
        finishJobs();
    }

    // As `send`, but the command goes the whole way a menu choice takes: written to the queue folder
    // as the menu program writes it, then drained and dispatched.
    void sendThroughQueue(VTCommand command) {
        ASSERT_TRUE(CommandIO::enqueueFromExtension(command).ok);
        delegate().drain();
        finishJobs();
    }

    // Ends the delegate as quitting would; the next delegate() starts a new one over the same home.
    void restartDelegate() {
        finishJobs();
        delegate_.reset();
    }

    void finishJobs() {
        bool done = false;
        delegate().fileJobs().afterFileJobs([&] { done = true; });
        ASSERT_TRUE(mainQueue_.pumpUntil([&] { return done; }, testing::eventCeiling));
    }

    // The log's messages and whether it holds one, for the tests' many checks of what a job said.
    static std::vector<std::string> messages() { return testing::logMessages(); }
    static bool logged(const std::string& line) { return testing::logged(line); }

    // Every explicit show of the Shelf writes its reason line, whatever it docks against.
    static int shelfShows() {
        const auto lines = messages();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("shelf attach: reason forceShow=true ");
        }));
    }

    static std::vector<ActivityHistory::Entry> history() {
        return ActivityHistoryStore(ActivityHistoryStore::defaultPath()).load();
    }

    std::string trashFiles() const { return path("home/.local/share/Trash/files"); }

    PumpedMainQueue mainQueue_;
    ManualScheduler scheduler_;
    ScriptedAlertPresenter alerts_;
    ScriptedFolderChooser folders_;
    RecordingWorkspace workspace_;
    QtPasteboard pasteboard_;
    // Set before the first delegate() call to replace the real copy or move, or the receipt's hasher.
    std::function<FileOpExecutor::FileOps::Failure(const std::string&, const std::string&)> copyOverride_;
    std::function<FileOpExecutor::FileOps::Failure(const std::string&, const std::string&)> moveOverride_;
    CopyVerification::Hasher hasher_;
    std::shared_ptr<const TagStore> tagStore_;
    std::optional<SetupHealthSystem> setupHealthSystem_;
    // The window system the app sees; the services' own when unset.
    std::shared_ptr<FinderHost> finderHost_;

private:
    QtTestApp app_;
    std::unique_ptr<AppDelegate> delegate_;
};

} // namespace veltrip::testing
