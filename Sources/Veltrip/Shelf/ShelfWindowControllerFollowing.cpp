// How the Shelf panel keeps following the file manager once shown: the re-checks, following a
// moving window, activations, the come-back watch, full-screen windows and the one automation
// question.
#include "Veltrip/Shelf/ShelfWindowController.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include <fmt/format.h>

namespace veltrip {

namespace {

using namespace std::chrono_literals;
using ShelfAttachmentPolicy::AutoHideReason;

constexpr auto quickRecheckDelay = 300ms;
constexpr auto activationDelay = 150ms;
constexpr auto settleLookInterval = 500ms;
constexpr auto settleFinalLook = 1200ms;
// Looks come 500 ms apart, so six of them cover about three seconds.
constexpr int fullScreenLooks = 6;

// Rounds to the nearest millisecond instead of cutting off: 16667 microseconds become 17 ms, not
// 16.
std::chrono::milliseconds inMilliseconds(std::chrono::microseconds interval) {
    return std::chrono::round<std::chrono::milliseconds>(interval);
}

} // namespace

// The re-check shared by the fallback timer, observer notifications, activations and posted work.
// It attaches again and turns the result into keep, retry or hide; the argument skips the retries
// when a window is known to have gone.
void ShelfWindowController::trackFinderWindow(bool hideImmediatelyOnNoWindow) {
    // Polling a host that can never see a window would only repeat that it sees none.
    if (windowsUnseen())
        return;
    // The permission matters to the card only once something is on the Shelf.
    const bool accessibilityNeeded =
        !services_.finderHost->isAccessibilityTrusted() && !model_.items().empty();
    if (model_.accessibilityNeeded() != accessibilityNeeded)
        model_.setAccessibilityNeeded(accessibilityNeeded);
    if (ShelfAttachmentPolicy::shouldTearDownTracking(panel().isVisible(), shelfCloseInProgress_)) {
        stopFinderTracking();
        return;
    }
    askFinderAccessIfNeeded();
    switch (attachToFinder(std::nullopt, false, false)) {
    case FinderAttachResult::attached:
        consecutiveAttachFailures_ = 0;
        ensureFinderTrackingRunning();
        // Pointed at the focused window on every pass, since focus may have moved to another
        // window since the last one.
        if (finderAXObserver_.isRunning())
            finderAXObserver_.observeWindow(finderWindowLocator_.focusedFinderAXWindow());
        return;
    case FinderAttachResult::contextInactive:
        // The window exists, so this is no miss. The panel stays until handleActivatedApplication
        // decides whether to hide it.
        consecutiveAttachFailures_ = 0;
        VTLog::write("shelf attach: Finder context inactive; waiting for activation decision");
        return;
    case FinderAttachResult::noFinderWindow:
        break;
    }
    // A Shelf placed on a fallback frame never had a window to lose, so finding none is expected.
    if (showingFallbackFrame_ && !hideImmediatelyOnNoWindow) {
        consecutiveAttachFailures_ = 0;
        return;
    }
    ++consecutiveAttachFailures_;
    if (hideImmediatelyOnNoWindow) {
        VTLog::write("shelf attach: Finder window closed; hiding Shelf");
        hideUntilFinderIsBack(AutoHideReason::finderWindowGone);
    } else if (consecutiveAttachFailures_ <= ShelfAttachmentPolicy::allowedTransientAttachFailures) {
        // Misses up to the allowance each schedule one quick re-check, and the next one hides the
        // Shelf. With an allowance of 2, the third miss in a row would hide it; any attach in
        // between resets the count.
        VTLog::write(
            fmt::format("shelf attach: transient Finder attach miss {}", consecutiveAttachFailures_));
        scheduleQuickAttachRecheck();
    } else {
        hideUntilFinderIsBack(AutoHideReason::finderWindowGone);
    }
}

void ShelfWindowController::ensureFinderTrackingRunning() {
    if (!ShelfAttachmentPolicy::canStartTracking(shelfCloseInProgress_))
        return;
    // Tried again on every successful attach, so the observer starts once the permission is
    // granted, even if the timer has long been running alone.
    const bool ax = finderAXObserver_.isRunning() || startFinderAXObservation();
    if (finderTrackingFallbackTimer_.isRunning())
        return;
    const auto interval = ShelfAttachmentPolicy::fallbackTrackingInterval;
    finderTrackingFallbackTimer_.start(interval, interval, [this] { trackFinderWindow(false); });
    VTLog::write(fmt::format("shelf attach: Finder tracking started ax={} fallback={:.1f}s",
                             ax ? "true" : "false", std::chrono::duration<double>(interval).count()));
}

bool ShelfWindowController::startFinderAXObservation() {
    if (!services_.finderHost->isAccessibilityTrusted()) {
        if (!FinderAXAccess::loggedNotAllowed) {
            FinderAXAccess::loggedNotAllowed = true;
            VTLog::write("shelf attach: Accessibility not allowed yet; skipping AX reads of Finder");
        }
        return false;
    }
    // Reset once access is allowed, so a later loss of the permission is logged again.
    FinderAXAccess::loggedNotAllowed = false;
    const auto pid = finderWindowLocator_.finderProcessIdentifier();
    if (!pid) {
        finderWindowLocator_.sayUntilAWindowIsSeen(
            "shelf attach: Finder AX observer unavailable; Finder is not running");
        return false;
    }
    if (!finderAXObserver_.start(*pid, [this](const std::string& name) { handleFinderAXNotification(name); }))
        return false;
    // Starting covers the process; the focused window is handed over separately, here and on each
    // later re-check.
    finderAXObserver_.observeWindow(finderWindowLocator_.focusedFinderAXWindow());
    return true;
}

// Leaves comeBackTimer_ alone, because hideUntilFinderIsBack calls this just before starting that
// watch.
void ShelfWindowController::stopFinderTracking() {
    // Read before the timers stop, so the log line appears only when something was running.
    const bool wasTracking = finderTrackingFallbackTimer_.isRunning() || finderAXObserver_.isRunning();
    stopFollowingMotionTimer();
    finderTrackingFallbackTimer_.stop();
    finderAXObserver_.stop();
    lastLoggedFinderFrame_.reset();
    lastLoggedShelfFrame_.reset();
    consecutiveAttachFailures_ = 0;
    if (wasTracking)
        VTLog::write("shelf attach: Finder tracking stopped");
}

void ShelfWindowController::handleFinderAXNotification(const std::string& name) {
    if (!shownAndOpen())
        return;
    if (name == "AXWindowMiniaturized") {
        if (isDocked()) {
            VTLog::write("shelf attach: Finder window miniaturized; hiding Shelf");
            hideUntilFinderIsBack(AutoHideReason::finderPutAway);
        } else {
            VTLog::write("shelf attach: Finder window miniaturized; separate-window Shelf stays");
            // A floating Shelf does not depend on the window, but the folder it named is no longer
            // in front.
            model_.updateDestination(std::nullopt);
        }
    } else if (name == "AXWindowMoved" || name == "AXWindowResized") {
        // Moves and resizes come in bursts, so a docked Shelf follows on a fast timer, while a
        // floating one only needs its destination checked.
        if (isDocked())
            beginFollowingFinderMotion();
        else
            trackFinderWindow(false);
    } else {
        // Other notifications may mean the window has closed: a docked Shelf hides at once if none
        // is left, a floating one never does.
        trackFinderWindow(isDocked());
    }
}

void ShelfWindowController::beginFollowingFinderMotion() {
    if (!isDocked() || !shownAndOpen())
        return;
    // Reset even when the timer is already running, so each new notification prolongs the
    // following.
    finderFollowIdleTicks_ = 0;
    if (finderFollowTimer_.isRunning())
        return;
    const auto tick = inMilliseconds(ShelfAttachmentPolicy::motionFollowInterval);
    finderFollowTimer_.start(tick, tick, [this] { followFinderMotionTick(); });
}

void ShelfWindowController::followFinderMotionTick() {
    if (!shownAndOpen() || !isDocked()) {
        stopFollowingMotionTimer();
        return;
    }
    // Reads only the frontmost window's frame. The ticks skip destination and stacking, which the
    // re-check at the end catches up on.
    const auto frame = finderWindowLocator_.frontmostFinderCGWindowFrame();
    if (!frame) {
        stopFollowingFinderMotion(true);
        return;
    }
    // The first tick has no previous frame and counts as a change, so the Shelf is laid out at
    // once.
    const bool changed = !finderFollowLastFrame_ || !finderFollowLastFrame_->nearlyEquals(*frame);
    if (!changed) {
        ++finderFollowIdleTicks_;
        if (!ShelfAttachmentPolicy::shouldKeepFollowingMotion(
                false, finderFollowIdleTicks_, ShelfAttachmentPolicy::motionIdleTicksBeforeStop))
            stopFollowingFinderMotion(true);
        return;
    }
    finderFollowIdleTicks_ = 0;
    finderFollowLastFrame_ = frame;
    // Keeps refitInPlace working from the latest position if the focused window cannot be read
    // later.
    lastAttachedFinderFrame_ = frame;
    applyFrame(finderAttachedFrame(*frame));
}

void ShelfWindowController::stopFollowingMotionTimer() {
    finderFollowTimer_.stop();
    // Forgotten so the next run starts with a layout instead of comparing against an old position.
    finderFollowLastFrame_.reset();
    finderFollowIdleTicks_ = 0;
}

void ShelfWindowController::stopFollowingFinderMotion(bool resync) {
    if (!finderFollowTimer_.isRunning())
        return;
    // Stopped before the re-check, so nothing it calls finds the motion timer still running.
    stopFollowingMotionTimer();
    if (resync && shownAndOpen())
        trackFinderWindow(false);
}

void ShelfWindowController::scheduleQuickAttachRecheck() {
    // At most one quick re-check is pending, however many misses arrive meanwhile.
    if (quickAttachRecheckScheduled_)
        return;
    quickAttachRecheckScheduled_ = true;
    later(quickRecheckDelay, [](ShelfWindowController& self) {
        // Cleared before tracking, because another miss in that call has to be able to schedule
        // the next re-check.
        self.quickAttachRecheckScheduled_ = false;
        if (self.shownAndOpen())
            self.trackFinderWindow(false);
    });
}

// The decision waits 150 ms, so the top window's owner is read after the switch and not during it.
void ShelfWindowController::finderContextDidChange(
    const std::optional<std::string>& activatedBundleIdentifier) {
    later(activationDelay, [activatedBundleIdentifier](ShelfWindowController& self) {
        self.handleActivatedApplication(activatedBundleIdentifier);
    });
}

void ShelfWindowController::handleActivatedApplication(const std::optional<std::string>& bundleIdentifier) {
    const auto top = finderWindowLocator_.topWindowOwnerName();
    if (isDocked()) {
        // The window must have a frame and the file manager must not be hidden; a frame alone does
        // not count as visible.
        const bool finderVisible = finderWindowLocator_.focusedFinderWindowFrame().has_value() &&
                                   !finderWindowLocator_.isFinderHidden();
        if (ShelfAttachmentPolicy::shouldHideForActivatedApplication(
                bundleIdentifier, top, finderVisible, FinderHost::finderBundleIdentifier,
                SharedPaths::appBundleID, FinderHost::finderOwnerName, FinderHost::selfOwnerName)) {
            VTLog::write(fmt::format("shelf attach: non-Finder app activated bundle={} top={}; hiding Shelf",
                                     bundleIdentifier.value_or("-"), top.value_or("-")));
            hideUntilFinderIsBack(AutoHideReason::finderWindowGone);
            return;
        }
        VTLog::write(fmt::format("shelf attach: activation kept Shelf bundle={} top={}",
                                 bundleIdentifier.value_or("-"), top.value_or("-")));
    } else if (!finderWindowLocator_.isFinderContextActive(true)) {
        // A floating Shelf stays up when another program comes forward, but offers no folder.
        model_.updateDestination(std::nullopt);
    }
    if (shownAndOpen())
        trackFinderWindow(false);
}

void ShelfWindowController::startComeBackWatch() {
    if (comeBackTimer_.isRunning())
        return;
    comeBackTimer_.start(ShelfAttachmentPolicy::comeBackFirstLook,
                         ShelfAttachmentPolicy::comeBackLookInterval,
                         [this] { bringShelfBackIfFinderIsBack(); });
    VTLog::write("shelf attach: Shelf waits for Finder to come back");
}

// Runs on each tick of the watch until a window shows, then leaves the rest to showShelf.
void ShelfWindowController::bringShelfBackIfFinderIsBack() {
    // The Shelf may have been shown or closed by other means meanwhile; either ends the watch.
    if (panel().isVisible() || shelfCloseInProgress_) {
        comeBackTimer_.stop();
        return;
    }
    if (!finderWindowLocator_.finderShowsAWindow())
        return;
    VTLog::write("shelf attach: Finder is back; showing the Shelf again");
    // showShelf stops this timer itself. No path is preferred and the panel does not flash, since
    // nobody asked for it.
    showShelf(std::nullopt, false);
}

void ShelfWindowController::followFullScreenSpace() {
    const bool fullScreen = finderWindowLocator_.lastFrameIsFullScreen();
    // Already on a full-screen space but left behind on another one: raised again without a change
    // of state.
    if (fullScreen && shelfOnFullScreenSpace_ && panel().isVisible() && !panel().isOnActiveSpace())
        panel().orderFrontRegardless();
    if (fullScreen == shelfOnFullScreenSpace_)
        return;
    shelfOnFullScreenSpace_ = fullScreen;
    // Turned on when entering and when leaving; settleBackFromFullScreen turns it off again after
    // leaving.
    panel().setMovesToActiveSpace(true);
    if (panel().isVisible())
        panel().orderFrontRegardless();
    panel().checkSpaceLater();
    if (!fullScreen)
        settleBackFromFullScreen(fullScreenLooks);
}

// Raises the panel every 500 ms until it is on the active space. Starting from 6, the looks count
// down to 0, so the seventh, about 3.5 seconds in, ends the wait even if the panel has not
// arrived.
void ShelfWindowController::settleBackFromFullScreen(int looksLeft) {
    later(settleLookInterval, [looksLeft](ShelfWindowController& self) {
        // A return to full screen ends this chain; leaving again starts a new one.
        if (self.shelfOnFullScreenSpace_)
            return;
        ShelfPanel& panel = self.panel();
        if (!panel.isVisible() || panel.isOnActiveSpace() || looksLeft < 1) {
            panel.setMovesToActiveSpace(false);
            if (panel.isVisible())
                panel.orderFrontRegardless();
            self.later(settleFinalLook, [](ShelfWindowController& again) {
                // Conditions are tested again after 1.2 seconds, so the Shelf is not raised over
                // another program brought forward meanwhile.
                if (again.panel().isVisible() && !again.shelfOnFullScreenSpace_ &&
                    again.finderWindowLocator_.isFinderContextActive(true))
                    again.panel().orderFrontRegardless();
            });
            return;
        }
        panel.orderFrontRegardless();
        self.settleBackFromFullScreen(looksLeft - 1);
    });
}

// Asks at most once per controller, and only with an item on the Shelf; askedFinderAccess_ is
// never reset, whatever the answer.
void ShelfWindowController::askFinderAccessIfNeeded() {
    if (finderWindowLocator_.finderFolderReader().access() != FinderFrontFolderReader::Access::neverAsked ||
        model_.items().empty() || askingFinderAccess_ || askedFinderAccess_)
        return;
    askingFinderAccess_ = true;
    askedFinderAccess_ = true;
    VTLog::write("shelf here: asking for Finder automation (first staged item)");
    // The question may wait for the user: off the main thread, the answer back on it.
    automationQuestion_.async([automation = services_.finderAutomation, &mainQueue = services_.mainQueue,
                               weak = std::weak_ptr(lifetime_)] {
        // Uses only the captured automation object, queue and weak pointer, so the wait touches no
        // controller state off the main thread.
        const AutomationPermissionStatus status = automation->status(true);
        mainQueue.async([weak, status] {
            auto self = weak.lock();
            if (!self)
                return;
            (*self)->askingFinderAccess_ = false;
            // The re-check that follows lets the destination reflect the answer without waiting
            // for the next timer tick.
            VTLog::write(fmt::format("shelf here: Finder automation answer {}", toString(status)));
            (*self)->trackFinderWindow(false);
        });
    });
}

} // namespace veltrip
