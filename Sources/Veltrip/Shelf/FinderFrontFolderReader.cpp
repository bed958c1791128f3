/*
 * Asks for the front window's folder in three ways: a background read that fills the memo, an
 * immediate one that blocks the caller, and one for a press that hands its answer to a callback.
 * The two queued ways check the permission and read on the serial queue, then post the outcome to
 * the main queue, where the access, the memo and the in-flight flag are changed.
 */
#include "Veltrip/Shelf/FinderFrontFolderReader.h"

#include "VeltripCore/Channel/VTLog.h"

#include <fmt/format.h>

namespace veltrip {

FinderFrontFolderReader::FinderFrontFolderReader(FinderHost& host, FinderAutomation& automation,
                                                 MainQueue& mainQueue)
    : host_(host), automation_(automation), mainQueue_(mainQueue),
      lifetime_(std::make_shared<FinderFrontFolderReader*>(this)) {}

FinderFrontFolderReader::~FinderFrontFolderReader() {
    // Dropped before the members are destroyed, so a result still waiting on the main queue finds
    // no reader and leaves its state alone.
    lifetime_.reset();
}

FinderFrontFolderReader::Access FinderFrontFolderReader::accessFor(AutomationPermissionStatus status) {
    switch (status) {
    case AutomationPermissionStatus::granted:
        return Access::allowed;
    case AutomationPermissionStatus::notDetermined:
        return Access::neverAsked;
    case AutomationPermissionStatus::denied:
        return Access::refused;
    case AutomationPermissionStatus::targetUnavailable:
    case AutomationPermissionStatus::unknown:
        return Access::unknown;
    }
    return Access::unknown;
}

std::optional<std::string> FinderFrontFolderReader::readFrontFolder(std::chrono::milliseconds timeout) {
    const auto url = host_.frontWindowFolderURL(timeout);
    if (!url)
        return std::nullopt;
    return ShelfFinderFolderMemo::pathFromFinderURL(*url);
}

void FinderFrontFolderReader::readInBackground(const std::string& windowTitle) {
    if (readInFlight_)
        return;
    readInFlight_ = true;
    std::weak_ptr<FinderFrontFolderReader*> weak = lifetime_;
    queue_.async([this, weak, windowTitle] {
        const AutomationPermissionStatus status = automation_.status(false);
        std::optional<std::string> path;
        if (status == AutomationPermissionStatus::granted)
            path = readFrontFolder(readTimeout);
        mainQueue_.async([weak, windowTitle, status, path] {
            const auto alive = weak.lock();
            if (!alive)
                return;
            FinderFrontFolderReader& self = **alive;
            // Cleared before onChange runs, so the owner can start the next read from inside that
            // call.
            self.readInFlight_ = false;
            const Access old = self.access_;
            self.access_ = accessFor(status);
            // Without the permission, or when no folder came back, an empty path is recorded under
            // the title.
            const bool memoChanged = self.memo_.record(windowTitle, path);
            if ((self.access_ != old || memoChanged) && self.onChange)
                self.onChange();
        });
    });
}

// Blocks for up to the read timeout. It updates the memo without calling onChange, so the caller
// has to look at the memo itself afterwards.
void FinderFrontFolderReader::readNow(const std::string& windowTitle) {
    if (!inUse_ || access_ != Access::allowed)
        return;
    const auto path = readFrontFolder(readTimeout);
    VTLog::write("shelf here: read Finder at the press: " + path.value_or("no folder"));
    memo_.record(windowTitle, path);
}

void FinderFrontFolderReader::readForPress(
    std::function<void(std::optional<std::string> path, Access access)> completion) {
    std::weak_ptr<FinderFrontFolderReader*> weak = lifetime_;
    // The in-flight flag is neither checked nor set here: a press queues behind a background read
    // instead of being dropped.
    queue_.async([this, weak, completion = std::move(completion)]() mutable {
        const AutomationPermissionStatus status = automation_.status(true);
        std::optional<std::string> path;
        if (status == AutomationPermissionStatus::granted)
            path = readFrontFolder(readTimeout);
        mainQueue_.async([weak, status, path, completion = std::move(completion)] {
            const Access access = accessFor(status);
            // Only the access is kept. There is no window title to file the path under, so the
            // memo stays as it was, and onChange is not called.
            if (const auto alive = weak.lock())
                (*alive)->access_ = access;
            VTLog::write(fmt::format("finder folder: read for a press: access {}, {}", toString(access),
                                     path.value_or("no folder")));
            completion(path, access);
        });
    });
}

std::string_view toString(FinderFrontFolderReader::Access access) {
    switch (access) {
    case FinderFrontFolderReader::Access::unknown:
        return "unknown";
    case FinderFrontFolderReader::Access::allowed:
        return "allowed";
    case FinderFrontFolderReader::Access::neverAsked:
        return "neverAsked";
    case FinderFrontFolderReader::Access::refused:
        return "refused";
    }
    return "unknown";
}

} // namespace veltrip
