#pragma once

#include <chrono>
#include <optional>
#include <string>

// When the Shelf panel may stay docked beside the file manager: the timings of its following, and
// the rules for attaching, tracking, hiding and coming back. The panel's controller owns the
// timers and the state; everything here is pure.
namespace veltrip::ShelfAttachmentPolicy {

// Why the Shelf hid itself.
enum class AutoHideReason {
    // The user put the file manager or its window away (hidden, minimised).
    finderPutAway,
    // No usable file-manager window is left in front: closed, failing to attach, or another
    // application came to the front.
    finderWindowGone,
};

// The re-check that runs while tracking, also when window notifications arrive.
inline constexpr std::chrono::milliseconds fallbackTrackingInterval{1500};
// Misses in a row taken as transient; the next one hides the Shelf.
inline constexpr int allowedTransientAttachFailures = 2;
// One tick of following a moving window (1/120 second).
inline constexpr std::chrono::microseconds motionFollowInterval{8333};
// Ticks without a change after which following stops (0.2 seconds).
inline constexpr int motionIdleTicksBeforeStop = 24;
// From hiding to the first look for a returning file manager, then between looks.
inline constexpr std::chrono::milliseconds comeBackFirstLook{800};
inline constexpr std::chrono::milliseconds comeBackLookInterval{250};

bool shouldKeepFollowingMotion(bool frameChanged, int idleTicks, int idleTicksBeforeStop);
// A Shelf that was not on screen never comes back by itself; one hidden because the file manager
// was put away always does; one whose window went away only while it holds items.
bool comesBackWithFinder(AutoHideReason after, bool wasOnScreen, long long stagedItems);
bool canAttach(bool isVisible, bool isClosing, bool allowHidden);
bool canStartTracking(bool isClosing);
bool shouldTearDownTracking(bool isVisible, bool isClosing);
bool shouldHideAfterAttachFailure(int consecutiveFailures, bool finderContextActive,
                                  int allowedTransientFailures);
// True only when another application than the file manager and this app came to the front, the
// owner of the front window is known and is neither of them, and no file-manager window is visible.
bool shouldHideForActivatedApplication(const std::optional<std::string>& bundleIdentifier,
                                       const std::optional<std::string>& topWindowOwnerName,
                                       bool finderWindowVisible, const std::string& finderBundleIdentifier,
                                       const std::string& helperBundleIdentifier,
                                       const std::string& finderWindowOwnerName,
                                       const std::string& helperWindowOwnerName);

} // namespace veltrip::ShelfAttachmentPolicy
