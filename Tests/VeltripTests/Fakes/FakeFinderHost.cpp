/*
 * Plays the file manager for tests: queries are answered from public fields the test fills in, and
 * events go out only when the test calls post or activate. Per-window queries share the window()
 * lookup and give nullopt, or false for isDesktop, when the id is unknown. A notification reaches
 * the app only after startObserving has stored a handler and the name has been registered;
 * stopObserving drops both. The folder URL sits behind a mutex because it is set and read on
 * different threads.
 */
#include "Fakes/FakeFinderHost.h"

#include "VeltripCore/Channel/SharedPaths.h"

#include <algorithm>

namespace veltrip::testing {

// The pointer aims into finderWindows, so adding or removing windows can invalidate it.
FakeFinderHost::Window* FakeFinderHost::window(WindowID id) {
    for (auto& w : finderWindows)
        if (w.id == id)
            return &w;
    return nullptr;
}

void FakeFinderHost::post(const std::string& name, std::optional<WindowID> from) {
    if (!handler_)
        return;
    // Window and application registrations are separate: a name registered only for the
    // application is not delivered when `from` is set.
    const bool registered =
        from ? windowNotifications[*from].count(name) > 0 : applicationNotifications.count(name) > 0;
    if (registered)
        handler_(name);
}

void FakeFinderHost::activate(const std::optional<std::string>& bundleIdentifier) {
    // The flags change before the callback, so a handler that asks back sees the new state. With
    // nullopt both comparisons are false and neither application counts as active.
    finderActive = bundleIdentifier == finderBundleIdentifier;
    selfActive = bundleIdentifier == SharedPaths::appBundleID;
    frontmost = bundleIdentifier;
    if (activation_)
        activation_(bundleIdentifier);
}

bool FakeFinderHost::isFinderHidden() {
    // all_of is true for an empty range, so without the empty check a file manager with no windows
    // would count as hidden.
    return pid && !finderWindows.empty() &&
           std::all_of(finderWindows.begin(), finderWindows.end(),
                       [](const Window& w) { return w.minimized; });
}

std::optional<std::string> FakeFinderHost::frontmostApplication() {
    // The flags outrank `frontmost`, and finderActive starts out true, so a test that sets only
    // `frontmost` still gets the file manager back.
    if (finderActive)
        return std::string(finderBundleIdentifier);
    if (selfActive)
        return std::string(SharedPaths::appBundleID);
    return frontmost;
}

FinderHost::WindowRead FakeFinderHost::focusedWindow() {
    if (!pid)
        return {std::nullopt, cannotComplete};
    if (focusedResult != success)
        return {std::nullopt, focusedResult};
    // An id whose window is gone falls through to the front window, minimized or not.
    if (focused && window(*focused))
        return {focused, success};
    if (!finderWindows.empty())
        return {finderWindows.front().id, success};
    return {std::nullopt, noValue};
}

FinderHost::WindowRead FakeFinderHost::mainWindow() {
    for (const auto& w : finderWindows)
        if (!w.minimized)
            return {w.id, success};
    return {std::nullopt, noValue};
}

std::vector<FinderHost::WindowID> FakeFinderHost::windows() {
    std::vector<WindowID> ids;
    for (const auto& w : finderWindows)
        ids.push_back(w.id);
    return ids;
}

std::optional<bool> FakeFinderHost::isMinimized(WindowID id) {
    if (const auto* w = window(id))
        return w->minimized;
    return std::nullopt;
}

std::optional<bool> FakeFinderHost::isFullScreen(WindowID id) {
    if (const auto* w = window(id))
        return w->fullScreen;
    return std::nullopt;
}

std::optional<std::string> FakeFinderHost::subrole(WindowID id) {
    if (const auto* w = window(id))
        return std::string(w->desktop ? "_NET_WM_WINDOW_TYPE_DESKTOP" : "_NET_WM_WINDOW_TYPE_NORMAL");
    return std::nullopt;
}

bool FakeFinderHost::isDesktop(WindowID id) {
    const auto* w = window(id);
    return w != nullptr && w->desktop;
}

std::optional<Rect> FakeFinderHost::frame(WindowID id) {
    if (const auto* w = window(id))
        return w->bounds;
    return std::nullopt;
}

std::optional<std::string> FakeFinderHost::title(WindowID id) {
    if (const auto* w = window(id))
        return w->title;
    return std::nullopt;
}

std::optional<std::string> FakeFinderHost::document(WindowID id) {
    if (const auto* w = window(id))
        return w->document;
    return std::nullopt;
}

std::optional<FolderlessView> FakeFinderHost::folderlessView(WindowID id) {
    if (const auto* w = window(id))
        return w->folderless;
    return std::nullopt;
}

std::optional<std::vector<FinderHost::WindowListEntry>> FakeFinderHost::windowList() {
    if (!listReadable)
        return std::nullopt;
    std::vector<WindowListEntry> list = windowsAbove;
    for (const auto& w : finderWindows)
        if (!w.minimized)
            list.push_back({w.id, finderOwnerName, 0, w.bounds});
    return list;
}

void FakeFinderHost::setFolderURL(std::optional<std::string> url) {
    std::lock_guard lock(folderMutex_);
    folderURL_ = std::move(url);
}

std::optional<std::string> FakeFinderHost::frontWindowFolderURL(std::chrono::milliseconds) {
    ++folderReads;
    std::lock_guard lock(folderMutex_);
    return folderURL_;
}

int FakeFinderHost::startObserving(int processIdentifier, NotificationHandler handler) {
    // A nullopt pid differs from every int, so starting fails with cannotComplete when no process
    // is set; with pid 4242, asking for 4243 fails the same way. The handler is kept only on
    // success.
    if (startResult != success || processIdentifier != pid)
        return startResult != success ? startResult : cannotComplete;
    handler_ = std::move(handler);
    observing = true;
    return success;
}

void FakeFinderHost::stopObserving() {
    handler_ = nullptr;
    observing = false;
    applicationNotifications.clear();
    windowNotifications.clear();
}

int FakeFinderHost::addApplicationNotification(const std::string& name) {
    // A forced status returns before the insert, so the name stays unregistered and post stays
    // silent, even if that status is success.
    if (const auto forced = registrationResults.find(name); forced != registrationResults.end())
        return forced->second;
    return applicationNotifications.insert(name).second ? success : notificationAlreadyRegistered;
}

void FakeFinderHost::removeApplicationNotification(const std::string& name) {
    applicationNotifications.erase(name);
}

int FakeFinderHost::addWindowNotification(WindowID id, const std::string& name) {
    if (const auto forced = registrationResults.find(name); forced != registrationResults.end())
        return forced->second;
    return windowNotifications[id].insert(name).second ? success : notificationAlreadyRegistered;
}

void FakeFinderHost::removeWindowNotification(WindowID id, const std::string& name) {
    windowNotifications[id].erase(name);
    // Erasing the empty set keeps windows without registrations out of the map, including an entry
    // operator[] has just created above.
    if (windowNotifications[id].empty())
        windowNotifications.erase(id);
}

} // namespace veltrip::testing
