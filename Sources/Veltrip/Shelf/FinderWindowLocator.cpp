/*
 * Works out which file manager window is in front, where it lies and which folder it shows, going
 * from the most direct source to weaker ones. Frames come from the accessibility window, then from
 * the window list; folders come from the window's document, then its title, then the reader's memo
 * or a fresh read. Most paths start at focusedFinderAXWindow, which also holds the checks for a
 * running process and the permission. Repeated conditions are logged once until something changes,
 * since these calls may come often.
 */
#include "Veltrip/Shelf/FinderWindowLocator.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"

#include <fmt/format.h>

#include <cmath>

namespace veltrip {

namespace FinderAXAccess {
// Set by the first refused check and cleared by the next allowed one, so each stretch without the
// permission is logged once.
bool loggedNotAllowed = false;
}

namespace {

// Slack for comparing edges and sizes: a frame starting at 2 still reaches a screen edge at 0, one
// starting at 3 does not.
constexpr double tolerance = 2;

// Strict comparisons, so rectangles that merely touch do not intersect: 0 to 100 and 100 to 200
// share no area.
bool intersects(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

FinderWindowLocator::FinderWindowLocator(FinderHost& host, FinderAutomation& automation, MainQueue& mainQueue)
    : host_(host), reader_(host, automation, mainQueue) {}

std::string FinderWindowLocator::displayName(const std::string& path) {
    return ReferenceFormat::name(path);
}

std::optional<ShelfHerePolicy::Destination>
FinderWindowLocator::destination(bool finderIsActive, const std::optional<std::string>& path) {
    return ShelfHerePolicy::destination(finderIsActive, path, displayName, FileSystem::isDirectory);
}

std::optional<int> FinderWindowLocator::finderProcessIdentifier() {
    return host_.finderProcessIdentifier();
}

bool FinderWindowLocator::isFinderHidden() {
    return host_.finderProcessIdentifier() && host_.isFinderHidden();
}

bool FinderWindowLocator::isTrusted() {
    if (!host_.isAccessibilityTrusted()) {
        if (!FinderAXAccess::loggedNotAllowed) {
            FinderAXAccess::loggedNotAllowed = true;
            VTLog::write("shelf attach: Accessibility not allowed yet; skipping AX reads of Finder");
        }
        return false;
    }
    FinderAXAccess::loggedNotAllowed = false;
    return true;
}

std::optional<std::string> FinderWindowLocator::topWindowOwnerName() {
    const auto list = host_.windowList();
    if (!list)
        return std::nullopt;
    for (const auto& entry : *list)
        if (entry.layer == 0 && !entry.ownerName.empty() && entry.bounds.width > 0 && entry.bounds.height > 0)
            return entry.ownerName;
    return std::nullopt;
}

// A known frontmost application settles the question even when it is another one. The window list
// is consulted only when the host cannot name any.
bool FinderWindowLocator::isFinderFrontmost() {
    if (host_.finderProcessIdentifier() && host_.isFinderActive())
        return true;
    if (const auto frontmost = host_.frontmostApplication())
        return *frontmost == FinderHost::finderBundleIdentifier;
    return topWindowOwnerName() == FinderHost::finderOwnerName;
}

// With allowVeltrip, this app being in front counts as well, so that using its own windows does
// not end the file manager's context.
bool FinderWindowLocator::isFinderContextActive(bool allowVeltrip) {
    const bool frontmost = isFinderFrontmost();
    if (frontmost || !allowVeltrip)
        return frontmost;
    if (host_.isSelfActive() || host_.frontmostApplication() == SharedPaths::appBundleID)
        return true;
    return topWindowOwnerName() == FinderHost::selfOwnerName;
}

std::optional<FinderWindowLocator::WindowID> FinderWindowLocator::focusedFinderAXWindow() {
    // A session that hides every window is said once, where the Shelf chooses to float.
    if (host_.whyFinderWindowsAreUnseen())
        return std::nullopt;
    if (!host_.finderProcessIdentifier()) {
        sayUntilAWindowIsSeen("shelf attach: Finder is not running");
        return std::nullopt;
    }
    if (!isTrusted())
        return std::nullopt;
    auto read = host_.focusedWindow();
    // The main window stands in when no window has the focus; the log line gives both results if
    // neither is there.
    if (!read.window) {
        const auto main = host_.mainWindow();
        if (!main.window) {
            VTLog::write(fmt::format("shelf attach: AX Finder window unavailable focused={} main={}",
                                     read.result, main.result));
            return std::nullopt;
        }
        read = main;
    }
    // The state can be unknown, and only a definite yes rejects the window. finderShowsAWindow is
    // stricter and wants a definite no.
    if (host_.isMinimized(*read.window) == true) {
        VTLog::write("shelf attach: Finder window is minimized");
        return std::nullopt;
    }
    // A window was seen, so the lines held back by sayUntilAWindowIsSeen may be logged again the
    // next time one is missing.
    saidWithoutAWindow_.clear();
    return read.window;
}

// Three outcomes matter to the caller: a frame, a rejected desktop, or nothing readable. Only the
// last lets focusedFinderWindowFrame go on to the window list.
FinderWindowLocator::AXFrame FinderWindowLocator::focusedFinderAXFrame() {
    const auto window = focusedFinderAXWindow();
    if (!window)
        return std::monostate{};
    const auto bounds = host_.frame(*window);
    if (!bounds || bounds->width <= 0 || bounds->height <= 0) {
        VTLog::write("shelf attach: AX Finder window frame unavailable");
        return std::monostate{};
    }
    const auto frame = appKitFrameFromTopLeftBounds(*bounds);
    if (!frame)
        return std::monostate{};
    // Only the window's type tells the desktop: a maximized window fills a screen without a panel
    // just as the desktop does, and is followed like any other.
    if (!host_.isDesktop(*window)) {
        lastDesktopLine_.reset();
        // Covering a screen is not enough to be full screen, since a maximized window can do that
        // too; the host's flag and a matching entry in the window list must confirm it.
        if (isDesktopSpanningFrame(*frame) && isVisibleFullScreenWindow(*window, *frame))
            lastFrameIsFullScreen_ = true;
        return *frame;
    }
    const std::string line = fmt::format(
        "shelf attach: ignoring Finder desktop frame={:.0f},{:.0f} {:.0f}x{:.0f} subrole={}", frame->minX(),
        frame->minY(), frame->width, frame->height, host_.subrole(*window).value_or("-"));
    if (line != lastDesktopLine_) {
        lastDesktopLine_ = line;
        VTLog::write(line);
    }
    return RejectedDesktopFrame{};
}

std::optional<Rect> FinderWindowLocator::focusedFinderWindowFrame() {
    // Reset first, because focusedFinderAXFrame only ever sets it to true and an earlier
    // full-screen result would otherwise stick.
    lastFrameIsFullScreen_ = false;
    const AXFrame frame = focusedFinderAXFrame();
    if (const auto* rect = std::get_if<Rect>(&frame)) {
        lastFrameSource_ = "ax";
        return *rect;
    }
    // The desktop is a definite answer, so no other window's frame is taken from the list in its
    // place.
    if (std::holds_alternative<RejectedDesktopFrame>(frame)) {
        lastFrameSource_ = "desktop";
        return std::nullopt;
    }
    if (const auto fallback = frontmostFinderCGWindowFrame()) {
        lastFrameSource_ = "cgfallback";
        return fallback;
    }
    lastFrameSource_ = "none";
    return std::nullopt;
}

std::optional<Rect> FinderWindowLocator::frontmostFinderCGWindowFrame() {
    const auto list = host_.windowList();
    if (!list)
        return std::nullopt;
    for (const auto& entry : *list)
        if (entry.ownerName == FinderHost::finderOwnerName && entry.layer == 0 && entry.bounds.width > 0 &&
            entry.bounds.height > 0) {
            saidWithoutAWindow_.clear();
            return appKitFrameFromTopLeftBounds(entry.bounds);
        }
    sayUntilAWindowIsSeen("shelf attach: CGWindowList found no Finder window");
    return std::nullopt;
}

void FinderWindowLocator::sayUntilAWindowIsSeen(const std::string& line) {
    if (saidWithoutAWindow_.insert(line).second)
        VTLog::write(line);
}

// Turns top-left coordinates, where y grows downward, into AppKit's, where it grows upward. With a
// screen whose bounds start at y 0 and whose frame tops out at 900, a window at y 100 and 300 high
// gets 900 - 100 - 300 = 500 as its bottom edge. Only y changes.
std::optional<Rect> FinderWindowLocator::appKitFrameFromTopLeftBounds(const Rect& bounds) {
    const auto screens = host_.screens();
    if (screens.empty())
        return std::nullopt;
    // The first screen in the list is used for bounds that lie on none. For a window across two
    // screens the first that intersects wins, not the one with the larger share.
    const FinderHost::Screen* chosen = &screens.front();
    for (const auto& screen : screens) {
        if (intersects(screen.bounds, bounds)) {
            chosen = &screen;
            break;
        }
    }
    return Rect{bounds.x, chosen->frame.maxY() - (bounds.y - chosen->bounds.minY()) - bounds.height,
                bounds.width, bounds.height};
}

bool FinderWindowLocator::isDesktopSpanningFrame(const Rect& frame) {
    for (const auto& screen : host_.screens()) {
        const Rect& s = screen.frame;
        if (frame.minX() <= s.minX() + tolerance && frame.minY() <= s.minY() + tolerance &&
            frame.maxX() >= s.maxX() - tolerance && frame.maxY() >= s.maxY() - tolerance)
            return true;
    }
    return false;
}

// The list is matched by size alone: its bounds are top-left based while the frame is already
// converted, so their y values are not comparable, but width and height are.
bool FinderWindowLocator::isVisibleFullScreenWindow(WindowID window, const Rect& frame) {
    if (host_.isFullScreen(window) != true)
        return false;
    const auto list = host_.windowList();
    if (!list)
        return false;
    for (const auto& entry : *list)
        if (entry.ownerName == FinderHost::finderOwnerName && entry.layer == 0 &&
            std::abs(entry.bounds.width - frame.width) <= tolerance &&
            std::abs(entry.bounds.height - frame.height) <= tolerance)
            return true;
    return false;
}

bool FinderWindowLocator::finderHasAWindowPutAway() {
    if (!host_.finderProcessIdentifier() || !host_.isAccessibilityTrusted())
        return false;
    for (const WindowID window : host_.windows())
        if (host_.isMinimized(window) == true || host_.isFullScreen(window) == true)
            return true;
    return false;
}

bool FinderWindowLocator::finderShowsAWindow() {
    if (!host_.finderProcessIdentifier() || !host_.isFinderActive() || host_.isFinderHidden() ||
        !host_.isAccessibilityTrusted())
        return false;
    const auto window = host_.focusedWindow().window;
    // An unknown minimized state counts as not showing here, because this must not claim a window
    // it cannot confirm.
    if (!window || host_.isMinimized(*window) != false)
        return false;
    const auto bounds = host_.frame(*window);
    if (!bounds || bounds->width <= 0 || bounds->height <= 0)
        return false;
    return appKitFrameFromTopLeftBounds(*bounds) && !host_.isDesktop(*window);
}

// Does not check that a path taken from the title exists; readCurrentFolder passes the result
// through destination for that.
std::optional<std::string> FinderWindowLocator::accessibilityFolderPath(WindowID window) {
    if (auto path = documentPath(window))
        return path;
    // A title that fits two folders is no path either, though it starts with "/".
    if (host_.folderlessView(window))
        return std::nullopt;
    const auto title = host_.title(window);
    if (title && !title->empty() && title->front() == '/')
        return title;
    return std::nullopt;
}

std::optional<std::string> FinderWindowLocator::documentPath(WindowID window) {
    const auto document = host_.document(window);
    if (!document)
        return std::nullopt;
    return ShelfFinderFolderMemo::pathFromFinderURL(*document);
}

// Also decides whether the reader is in use: off when the window itself settles the matter, on
// when the reader has to be asked. That flag is what lets readNow do anything. A window without a
// readable title returns early and leaves it unchanged.
std::optional<std::string> FinderWindowLocator::focusedFinderPath(WindowID window) {
    if (auto path = documentPath(window)) {
        reader_.setInUse(false);
        return path;
    }
    const auto title = host_.title(window);
    if (!title)
        return std::nullopt;
    if (const auto folderless = host_.folderlessView(window)) {
        reader_.setInUse(false);
        if (noFolderLoggedFor_ != *title) {
            noFolderLoggedFor_ = *title;
            VTLog::write(fmt::format("shelf here: no folder for window \"{}\": {}", *title,
                                     folderless->sentence(FileManagerName{})));
        }
        return std::nullopt;
    }
    if (!title->empty() && title->front() == '/') {
        reader_.setInUse(false);
        // A title that looks like a path but names no directory ends the search without asking the
        // reader.
        if (!FileSystem::isDirectory(*title))
            return std::nullopt;
        VTLog::write("shelf here: using AX Finder title fallback " + *title);
        return title;
    }
    reader_.setInUse(true);
    // The result arrives later through the main queue, so the lookup below sees what earlier reads
    // recorded. The first call for a new title therefore usually finds nothing, and a remembered
    // folder is returned while it is being refreshed.
    reader_.readInBackground(*title);
    if (auto path = reader_.memo().pathForWindowTitle(*title))
        return path;
    // Compared with the last title logged, so repeated calls for one window write a single line.
    if (noFolderLoggedFor_ != *title) {
        noFolderLoggedFor_ = *title;
        VTLog::write(fmt::format("shelf here: no Finder folder yet for window \"{}\", access {}", *title,
                                 toString(reader_.access())));
    }
    return std::nullopt;
}

std::optional<ShelfHerePolicy::Destination>
FinderWindowLocator::focusedFinderDestination(bool finderContextActive) {
    const auto window = focusedFinderAXWindow();
    if (!window)
        return std::nullopt;
    const auto path = focusedFinderPath(*window);
    if (!path)
        return std::nullopt;
    return destination(finderContextActive, path);
}

std::optional<FolderlessView> FinderWindowLocator::focusedFolderlessView() {
    const auto window = focusedFinderAXWindow();
    return window ? host_.folderlessView(*window) : std::nullopt;
}

// The completion runs either before this returns, when the window itself gives an answer, or later
// on the main thread after the reader's queue has replied. Callers must cope with both.
void FinderWindowLocator::readCurrentFolder(std::function<void(CurrentFinderFolder)> completion) {
    if (const auto window = focusedFinderAXWindow()) {
        if (const auto found = destination(true, accessibilityFolderPath(*window))) {
            completion(CurrentFinderFolder::folder(found->path));
            return;
        }
        // Reached also when a path was found but gave no destination. A view known to have no
        // folder is answered here, without a read that could put the permission question to the
        // user.
        if (auto folderless = host_.folderlessView(*window)) {
            completion(CurrentFinderFolder::noFolder(std::move(folderless)));
            return;
        }
    }
    // Captures nothing but the completion, so the answer still gets through if the locator is gone
    // by then.
    reader_.readForPress([completion = std::move(completion)](std::optional<std::string> path,
                                                              FinderFrontFolderReader::Access access) {
        if (const auto found = destination(true, path)) {
            completion(CurrentFinderFolder::folder(found->path));
            return;
        }
        // Only a refusal is reported as such; an access that is unknown or was never asked, or a
        // read without a usable folder, ends as no folder.
        completion(access == FinderFrontFolderReader::Access::refused ? CurrentFinderFolder::accessRefused()
                                                                      : CurrentFinderFolder::noFolder());
    });
}

} // namespace veltrip
