/*
 * Answers yes-or-no questions about docking the Shelf from the arguments alone, so the caller must
 * keep the counters and flags between calls. Closing overrides visibility throughout: it blocks
 * attaching and tracking and forces tracking to be torn down.
 */
#include "VeltripCore/Shelf/ShelfAttachmentPolicy.h"

namespace veltrip::ShelfAttachmentPolicy {

bool shouldKeepFollowingMotion(bool frameChanged, int idleTicks, int idleTicksBeforeStop) {
    // With a limit of 24, unchanged ticks 0 to 23 go on and 24 stops; a changed frame goes on
    // whatever the count.
    return frameChanged || idleTicks < idleTicksBeforeStop;
}

bool comesBackWithFinder(AutoHideReason after, bool wasOnScreen, long long stagedItems) {
    if (!wasOnScreen)
        return false;
    return !(after == AutoHideReason::finderWindowGone && stagedItems <= 0);
}

bool canAttach(bool isVisible, bool isClosing, bool allowHidden) {
    return (isVisible || allowHidden) && !isClosing;
}

bool canStartTracking(bool isClosing) {
    return !isClosing;
}

bool shouldTearDownTracking(bool isVisible, bool isClosing) {
    return isClosing || !isVisible;
}

bool shouldHideAfterAttachFailure(int consecutiveFailures, bool finderContextActive,
                                  int allowedTransientFailures) {
    // With 2 failures allowed, the third in a row hides the Shelf, and only while the file
    // manager's context is active.
    return consecutiveFailures > allowedTransientFailures && finderContextActive;
}

bool shouldHideForActivatedApplication(const std::optional<std::string>& bundleIdentifier,
                                       const std::optional<std::string>& topWindowOwnerName,
                                       bool finderWindowVisible, const std::string& finderBundleIdentifier,
                                       const std::string& helperBundleIdentifier,
                                       const std::string& finderWindowOwnerName,
                                       const std::string& helperWindowOwnerName) {
    // An unknown application is no reason to hide, and neither is an unknown window owner below.
    if (!bundleIdentifier || *bundleIdentifier == finderBundleIdentifier ||
        *bundleIdentifier == helperBundleIdentifier)
        return false;
    if (!topWindowOwnerName || finderWindowVisible)
        return false;
    return *topWindowOwnerName != finderWindowOwnerName && *topWindowOwnerName != helperWindowOwnerName;
}

} // namespace veltrip::ShelfAttachmentPolicy
