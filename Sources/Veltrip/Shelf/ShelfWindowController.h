#pragma once

#include "Veltrip/AppServices.h"
#include "Veltrip/Shelf/FinderAXObserver.h"
#include "Veltrip/Shelf/FinderWindowLocator.h"
#include "Veltrip/Shelf/ShelfModel.h"
#include "Veltrip/Shelf/ShelfPanel.h"

#include "VeltripCore/FileOps/FileOpKind.h"
#include "VeltripCore/SetupHealth/SetupHealthSettingsPane.h"
#include "VeltripCore/Shelf/ShelfAttachmentPolicy.h"
#include "VeltripPlatform/RepeatingTimer.h"
#include "VeltripPlatform/SerialQueue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// The Shelf panel's controller: the one owner of the Shelf's model, its window, the file-manager
// window locator with its folder reader and the window observer. It docks the panel beside the
// file manager's front window, keeps it there while the window moves, hides it when the file
// manager goes away and brings it back, remembers where a floating Shelf was left, and turns
// Move Here, Copy Here and New Folder into transfers it hands to the app through its callbacks.
// Every decision runs over the file-manager host, the scheduler and the panel interface, on the
// main thread.
class ShelfWindowController {
public:
    enum class FinderAttachResult { attached, contextInactive, noFinderWindow };
    using PanelFactory = std::function<std::unique_ptr<ShelfPanel>(ShelfModel& model)>;

    // The panel the factory makes holds the Shelf's card over the model; the desktop's own
    // frameless panel unless told otherwise.
    explicit ShelfWindowController(AppServices& services, PanelFactory makePanel = {});
    ~ShelfWindowController();
    ShelfWindowController(const ShelfWindowController&) = delete;
    ShelfWindowController& operator=(const ShelfWindowController&) = delete;

    ShelfModel& model() { return model_; }
    FinderWindowLocator& finderWindowLocator() { return finderWindowLocator_; }
    // The panel with its card is made at launch, or when first needed: a controller that only
    // keeps the model makes no window and writes no placement line.
    void installPanel();
    ShelfPanel& panel();

    // Set once by the app at launch; nothing is called while unset.
    std::function<void(FileOpKind kind, const std::string& destination,
                       const std::vector<std::string>& paths)>
        onShelfHere;
    std::function<void(const std::vector<std::string>& paths)> onImageTools;
    std::function<void(const std::string& parent, const std::string& requestedName,
                       const std::vector<std::string>& sources)>
        onGatherIntoNewFolder;
    // The card's permission hints.
    std::function<void(SetupHealthSettingsPane pane)> onOpenSettings;

    void showShelf(const std::optional<std::string>& preferredDestinationPath, bool announce);
    void applyPositionPreference();
    void reopenSavedSet(const std::string& id);
    void beginShelfClose();
    // The Shelf's Hide Shelf: logs the user's hide, then closes.
    void hideShelfByUser();
    // Ends following and puts the panel away until the next show; the shuttle's key logs its own hide.
    void closeShelf();

    // What the window system reports.
    void windowDidMove();
    void shelfWillClose();
    void applicationWasHidden(const std::optional<std::string>& bundleIdentifier);
    void finderContextDidChange(const std::optional<std::string>& activatedBundleIdentifier);
    void handleFinderAXNotification(const std::string& name);
    // The session hides the file manager's windows: the Shelf floats and follows nothing.
    bool windowsUnseen() const;

    // For tests and the app's diagnostics.
    bool isClosing() const { return shelfCloseInProgress_; }
    bool isFollowingMotion() const { return finderFollowTimer_.isRunning(); }
    bool isTracking() const {
        return finderTrackingFallbackTimer_.isRunning() || finderAXObserver_.isRunning();
    }
    bool isWaitingForFinder() const { return comeBackTimer_.isRunning(); }
    int consecutiveAttachFailures() const { return consecutiveAttachFailures_; }

private:
    // Showing, placing and the presses.
    FinderAttachResult attachToFinder(const std::optional<std::string>& preferredDestinationPath,
                                      bool hideOnFailure, bool forceShow);
    Rect finderAttachedFrame(const Rect& finderFrame);
    Rect constrain(const Rect& frame) const;
    void applyFrame(const Rect& target);
    void logAttachIfChanged(const std::optional<Rect>& finderFrame, const Rect& shelfFrame);
    void relayoutInPlace();
    // Lays the card out for the model as it is now against the window it follows (or was last
    // placed against); false when there is none yet.
    bool refitInPlace();
    std::optional<ShelfHerePolicy::Destination>
    currentDestination(bool contextActive, const std::optional<std::string>& preferredPath);
    Rect fallbackFrame();
    void flashShelfAttention();
    void hideUntilFinderIsBack(ShelfAttachmentPolicy::AutoHideReason reason);
    void performShelfHere(FileOpKind kind);
    void performGatherIntoNewFolder(const std::string& name);
    template <class Transfer> void performHere(const Transfer& transfer);
    void setMovable();
    void saveFloatingTopLeftIfMissing(const Rect& target);
    // The position setting, or floating where the file manager's windows cannot be seen.
    ShelfDockGeometry::Position positionPreference();
    bool isDocked() const;
    bool shownAndOpen() const;

    // Following the file manager.
    void trackFinderWindow(bool hideImmediatelyOnNoWindow);
    void ensureFinderTrackingRunning();
    bool startFinderAXObservation();
    void stopFinderTracking();
    void beginFollowingFinderMotion();
    void followFinderMotionTick();
    void stopFollowingMotionTimer();
    void stopFollowingFinderMotion(bool resync);
    void scheduleQuickAttachRecheck();
    void handleActivatedApplication(const std::optional<std::string>& bundleIdentifier);
    void startComeBackWatch();
    void bringShelfBackIfFinderIsBack();
    void followFullScreenSpace();
    void settleBackFromFullScreen(int looksLeft);
    void askFinderAccessIfNeeded();

    // Runs `work` after `delay` on the main thread while the controller exists.
    void later(std::chrono::milliseconds delay, std::function<void(ShelfWindowController&)> work);

    AppServices& services_;
    ShelfModel model_;
    FinderWindowLocator finderWindowLocator_;
    bool askingFinderAccess_ = false;
    bool askedFinderAccess_ = false;
    FinderAXObserver finderAXObserver_;
    RepeatingTimer finderTrackingFallbackTimer_;
    RepeatingTimer comeBackTimer_;
    RepeatingTimer finderFollowTimer_;
    std::optional<Rect> finderFollowLastFrame_;
    int finderFollowIdleTicks_ = 0;
    std::optional<std::string> lastLoggedAttachReason_;
    std::optional<Rect> lastLoggedFinderFrame_;
    std::optional<Rect> lastLoggedShelfFrame_;
    std::optional<Rect> lastAttachedFinderFrame_;
    int consecutiveAttachFailures_ = 0;
    bool quickAttachRecheckScheduled_ = false;
    bool shelfCloseInProgress_ = false;
    bool showingFallbackFrame_ = false;
    bool shelfOnFullScreenSpace_ = false;
    bool isApplyingFrame_ = false;
    bool destinationLineShown_ = false;
    bool loggedUnseenFinder_ = false;
    ShelfDockGeometry::Position shelfPosition_ = ShelfDockGeometry::Position::right;
    PanelFactory makePanel_;
    std::unique_ptr<ShelfPanel> panel_;
    int modelObserver_ = 0;
    // Delayed steps and posted work hold this weakly and do nothing once the controller is gone.
    std::shared_ptr<ShelfWindowController*> lifetime_;
    // Keeps the model's file manager name current while the controller lives.
    QObject fileManagerFollower_;
    // Last, so a question under way ends before the rest goes.
    SerialQueue automationQuestion_{"com.olvane.veltrip.shelf.automation"};
};

} // namespace veltrip
