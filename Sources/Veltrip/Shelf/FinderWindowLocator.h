#pragma once

#include "Veltrip/Shelf/FinderFrontFolderReader.h"

#include "VeltripCore/Destinations/CurrentFinderFolder.h"
#include "VeltripCore/Foundation/Rect.h"
#include "VeltripCore/Shelf/ShelfHerePolicy.h"
#include "VeltripDesktop/FinderHost.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace veltrip {

// Whether the "Accessibility not allowed yet" line was written since trust was last seen; shared by
// the window locator and the Shelf's observer start-up, so the line comes once per untrusted spell.
namespace FinderAXAccess {
extern bool loggedNotAllowed;
}

// Answers what the app asks about the file manager's windows: the front window's frame in the
// Shelf's y-up coordinates and where it came from, whether the file manager is in front, hidden,
// showing a window or has one put away, and the folder the front window shows. Changes nothing in
// the file manager; its only side effects are log lines, its bookkeeping and the folder reader it
// drives. Main thread only; nothing is cached between calls.
class FinderWindowLocator {
public:
    using WindowID = FinderHost::WindowID;

    // The frame of the desktop itself, not of a browser window.
    struct RejectedDesktopFrame {};
    using AXFrame = std::variant<std::monostate, Rect, RejectedDesktopFrame>;

    // `host` and `automation` must outlive the locator.
    FinderWindowLocator(FinderHost& host, FinderAutomation& automation, MainQueue& mainQueue);

    FinderFrontFolderReader& finderFolderReader() { return reader_; }
    // "ax", "cgfallback", "desktop" or "none"; "-" before the first read.
    const std::string& lastFrameSource() const { return lastFrameSource_; }
    bool lastFrameIsFullScreen() const { return lastFrameIsFullScreen_; }

    std::optional<int> finderProcessIdentifier();
    bool isFinderHidden();
    std::optional<std::string> topWindowOwnerName();
    bool isFinderFrontmost();
    bool isFinderContextActive(bool allowVeltrip);

    std::optional<WindowID> focusedFinderAXWindow();
    AXFrame focusedFinderAXFrame();
    std::optional<Rect> focusedFinderWindowFrame();
    std::optional<Rect> frontmostFinderCGWindowFrame();
    // A top-left rectangle of the display in the y-up coordinates of the screen it lies on.
    std::optional<Rect> appKitFrameFromTopLeftBounds(const Rect& bounds);
    bool isDesktopSpanningFrame(const Rect& frame);
    bool isVisibleFullScreenWindow(WindowID window, const Rect& frame);
    bool finderHasAWindowPutAway();
    bool finderShowsAWindow();
    // While no file-manager window is seen the Shelf looks again every 1.5 seconds: what it finds
    // each time is logged once, until one of the file manager's windows is seen again.
    void sayUntilAWindowIsSeen(const std::string& line);

    // The folder the window names itself (its document), else an absolute-path title.
    std::optional<std::string> accessibilityFolderPath(WindowID window);
    std::optional<std::string> focusedFinderPath(WindowID window);
    std::optional<ShelfHerePolicy::Destination> focusedFinderDestination(bool finderContextActive);
    // What the front window shows in place of a folder, where it says so.
    std::optional<FolderlessView> focusedFolderlessView();

    // Calls `completion` exactly once on the main thread: at once when the front window names its
    // folder, else after the folder reader asked the file manager.
    void readCurrentFolder(std::function<void(CurrentFinderFolder)> completion);

    // The name the file manager shows for a folder.
    static std::string displayName(const std::string& path);
    // A destination for a folder path: the policy's rules with the real disk.
    static std::optional<ShelfHerePolicy::Destination> destination(bool finderIsActive,
                                                                   const std::optional<std::string>& path);

private:
    std::optional<std::string> documentPath(WindowID window);
    bool isTrusted();

    FinderHost& host_;
    std::string lastFrameSource_ = "-";
    FinderFrontFolderReader reader_;
    std::optional<std::string> noFolderLoggedFor_;
    bool lastFrameIsFullScreen_ = false;
    std::optional<std::string> lastDesktopLine_;
    std::set<std::string> saidWithoutAWindow_;
};

} // namespace veltrip
