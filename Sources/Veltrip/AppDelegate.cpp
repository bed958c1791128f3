#include "Veltrip/AppDelegate.h"

#include "Veltrip/DesktopServices.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/DoorbellBox.h"
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include <QPointer>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>

namespace veltrip {

AppDelegate::AppDelegate(QStringList arguments)
    : AppDelegate(std::move(arguments), std::make_unique<DesktopServices>(), std::nullopt) {}

AppDelegate::AppDelegate(QStringList arguments, AppServices services)
    : AppDelegate(std::move(arguments), nullptr, services) {}

AppDelegate::AppDelegate(QStringList arguments, std::unique_ptr<DesktopServices> desktop,
                         const std::optional<AppServices>& services)
    : arguments_(std::move(arguments)), desktop_(std::move(desktop)),
      services_(services ? *services : desktop_->services()), mainQueue_(services_.mainQueue),
      resultHUDWindowController_(std::make_unique<ResultHUDWindowController>(services_.scheduler)),
      transferProgressWindowController_(std::make_unique<TransferProgressWindowController>()),
      activityHistoryStore_(ActivityHistoryStore::defaultPath()), lifetime_(this, [](AppDelegate*) {}) {}

AppDelegate::~AppDelegate() {
    // Jobs still waiting on the file queue find the delegate gone and do nothing.
    lifetime_.reset();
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
