#include "Veltrip/AppDelegate.h"

#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripCore/CommandIO.h"
#include "VeltripCore/DoorbellBox.h"
#include "VeltripCore/Preferences.h"
#include "VeltripCore/SharedPaths.h"
#include "VeltripCore/VTLog.h"

#include <QPointer>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>

namespace veltrip {

AppDelegate::AppDelegate(QStringList arguments) : arguments_(std::move(arguments)) {}

AppDelegate::~AppDelegate() {
    // The doorbell's listener thread posts into this object's main queue: stop it first.
    DoorbellBox::shared().listener.reset();
    DoorbellBox::shared().onRing = nullptr;
}

void AppDelegate::applicationDidFinishLaunching() {
    VTLog::write(fmt::format("agent started (pid {})", ::getpid()));
    WindowSpaceRepair::start();

    if (auto queue = SharedPaths::appGroupQueueDir())
        VTLog::write("app-group container available at " + *queue);
    else
        VTLog::write("app-group container UNAVAILABLE — will read extension own-container fallback");

    if (auto migrated = Preferences::migrateLegacyConflictResolutionToPrompt(); !migrated.empty())
        VTLog::write(fmt::format("migrated legacy conflict preference {} -> prompt every time",
                                 fmt::join(migrated, ", ")));

    seedFavoritesIfNeeded();
    refreshOpenAppAvailability();
    // Updates come from the system's package manager; the app carries no updater of its own.
    VTLog::write("updater: none, updates come from the package manager");

    QPointer<AppDelegate> weakSelf(this);
    CommandIO::observeDoorbell(mainQueue_, [weakSelf] {
        if (weakSelf)
            weakSelf->drain();
    });
    drain();

    installShelfCallbacks();
    installAppMenuItems();
    if (Preferences::showInMenuBarEnabled())
        installMenuBarItem();
    setKeyboardShuttleEnabled(Preferences::keyboardShuttleEnabled());
    showSetupHealthOnFirstRunIfNeeded();
    if (arguments_.contains(QStringLiteral("--reopen-setup-health"))) {
        mainQueue_.async([weakSelf] {
            if (weakSelf)
                weakSelf->showSetupHealth();
        });
    }
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows)
        showSetupHealth();
    return true;
}

} // namespace veltrip
