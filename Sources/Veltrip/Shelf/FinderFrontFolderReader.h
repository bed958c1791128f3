#pragma once

#include "VeltripCore/SetupHealth/AutomationPermissionStatus.h"
#include "VeltripCore/Shelf/ShelfFinderFolderMemo.h"
#include "VeltripDesktop/FinderAutomation.h"
#include "VeltripDesktop/FinderHost.h"
#include "VeltripPlatform/MainQueue.h"
#include "VeltripPlatform/SerialQueue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace veltrip {

// Asks the file manager which folder its front window shows, for windows that do not say so in
// their title. Keeps the last answer per window title and what it last learnt of the permission to
// ask, and tells its owner when either changed. Background reads never put the permission question
// to the user; a read for a press may. State lives on the main thread; the file manager is asked on
// the reader's own queue, one read at a time.
class FinderFrontFolderReader {
public:
    // The permission to ask the file manager, as last seen.
    enum class Access { unknown, allowed, neverAsked, refused };

    static constexpr std::chrono::milliseconds readTimeout{2000};

    // `host` and `automation` must outlive the reader.
    FinderFrontFolderReader(FinderHost& host, FinderAutomation& automation, MainQueue& mainQueue);
    ~FinderFrontFolderReader();
    FinderFrontFolderReader(const FinderFrontFolderReader&) = delete;
    FinderFrontFolderReader& operator=(const FinderFrontFolderReader&) = delete;

    // Called on the main thread when a background read changed the access or the memo.
    std::function<void()> onChange;

    Access access() const { return access_; }
    const ShelfFinderFolderMemo& memo() const { return memo_; }
    bool readInFlight() const { return readInFlight_; }
    // Set by the window locator while it relies on the reader for the front window's folder.
    bool inUse() const { return inUse_; }
    void setInUse(bool inUse) { inUse_ = inUse; }

    // Starts one background read for the window unless one is under way.
    void readInBackground(const std::string& windowTitle);
    // Reads at once, on the calling (main) thread, when the reader is in use and allowed.
    void readNow(const std::string& windowTitle);
    // Reads on the queue, letting the permission question reach the user, and answers on the main
    // thread, also when the reader is gone by then.
    void readForPress(std::function<void(std::optional<std::string> path, Access access)> completion);
    // The read itself: blocks for up to `timeout`.
    std::optional<std::string> readFrontFolder(std::chrono::milliseconds timeout);

    static Access accessFor(AutomationPermissionStatus status);

private:
    FinderHost& host_;
    FinderAutomation& automation_;
    MainQueue& mainQueue_;
    Access access_ = Access::unknown;
    ShelfFinderFolderMemo memo_;
    bool readInFlight_ = false;
    bool inUse_ = false;
    // Results reach the reader only while it exists.
    std::shared_ptr<FinderFrontFolderReader*> lifetime_;
    // Last, so it is stopped first: a read under way ends while the host is still there.
    SerialQueue queue_{"com.olvane.veltrip.finderFolder"};
};

std::string_view toString(FinderFrontFolderReader::Access access);

} // namespace veltrip
