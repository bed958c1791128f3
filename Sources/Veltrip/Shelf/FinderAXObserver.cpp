/*
 * Registers with the host for one process's notifications and for those of one window, and
 * forwards each name to whichever handler is current. A start has to succeed before observeWindow
 * has any effect, because the stored process identifier gates it and is set last. Registration may
 * be partial: one accepted notification is enough on either level, and refused ones are logged.
 * Stopping unwinds the window's registrations, then the application's, then the host's observer.
 */
#include "Veltrip/Shelf/FinderAXObserver.h"

#include "VeltripCore/Channel/VTLog.h"

#include <fmt/format.h>

namespace veltrip {

namespace {

// A notification the host already holds counts as in place.
bool added(int result) {
    return result == FinderHost::success || result == FinderHost::notificationAlreadyRegistered;
}

} // namespace

bool FinderAXObserver::start(int processIdentifier, Handler notificationHandler) {
    // The same process keeps its registrations, including the observed window, and just swaps the
    // handler.
    if (observedProcessIdentifier_ == processIdentifier) {
        notificationHandler_ = std::move(notificationHandler);
        return true;
    }
    stop();
    notificationHandler_ = std::move(notificationHandler);
    // The host keeps one handler; it reaches the current one through this observer, so a
    // notification after `stop` reaches nobody.
    const int created = host_.startObserving(processIdentifier, [this](const std::string& name) {
        if (notificationHandler_)
            notificationHandler_(name);
    });
    if (created != FinderHost::success) {
        VTLog::write(fmt::format("shelf attach: AXObserverCreate failed pid={} result={}", processIdentifier,
                                 created));
        notificationHandler_ = nullptr;
        return false;
    }
    int addedCount = 0;
    for (const char* name : appNotifications) {
        const int result = host_.addApplicationNotification(name);
        if (added(result))
            ++addedCount;
        else
            VTLog::write(fmt::format("shelf attach: Finder AX app notification {} unavailable result={}",
                                     name, result));
    }
    if (addedCount == 0) {
        VTLog::write("shelf attach: Finder AX app notifications unavailable");
        host_.stopObserving();
        notificationHandler_ = nullptr;
        return false;
    }
    observedProcessIdentifier_ = processIdentifier;
    return true;
}

void FinderAXObserver::observeWindow(std::optional<WindowID> window) {
    if (!observedProcessIdentifier_)
        return;
    if (observedWindow_ && observedWindow_ == window)
        return;
    removeWindowNotifications();
    if (!window)
        return;
    int addedCount = 0;
    for (const char* name : windowNotifications) {
        const int result = host_.addWindowNotification(*window, name);
        if (added(result))
            ++addedCount;
        else
            VTLog::write(fmt::format("shelf attach: Finder AX window notification {} unavailable result={}",
                                     name, result));
    }
    // If nothing was accepted the window stays unrecorded, so the next call for the same window
    // tries again instead of returning early.
    if (addedCount > 0)
        observedWindow_ = window;
}

void FinderAXObserver::removeWindowNotifications() {
    if (!observedProcessIdentifier_ || !observedWindow_)
        return;
    for (const char* name : windowNotifications)
        host_.removeWindowNotification(*observedWindow_, name);
    observedWindow_.reset();
}

void FinderAXObserver::stop() {
    // Has to run while the process identifier is still set: the removal returns early without it
    // and would leave the window's registrations in place.
    removeWindowNotifications();
    if (observedProcessIdentifier_) {
        for (const char* name : appNotifications)
            host_.removeApplicationNotification(name);
        host_.stopObserving();
    }
    observedProcessIdentifier_.reset();
    notificationHandler_ = nullptr;
}

} // namespace veltrip
