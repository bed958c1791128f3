/*
 * Turns the shuttle's shortcuts on and off and passes presses to the stage, drop and Shelf
 * callbacks. The route reported by GlobalHotkeys decides how: keys are registered one by one,
 * bound together through the desktop, or not taken at all. Registration gives its result at once,
 * while desktop answers arrive through takeDesktopBinding and may come again later. enabled_ and
 * bound_ hold the state that desktopBinding() turns into a status, and observers are told when the
 * route or the desktop's answer changes.
 */
#include "Veltrip/Shuttle/ShuttleHotkeyManager.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Shuttle/ShuttleHotkeys.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace veltrip {

ShuttleHotkeyManager::ShuttleHotkeyManager(GlobalHotkeys& hotkeys, std::function<void()> onStage,
                                           std::function<void()> onDrop, std::function<void()> onShelf,
                                           std::function<void(const std::string&)> onRegisterFailure)
    : hotkeys_(hotkeys), onStage_(std::move(onStage)), onDrop_(std::move(onDrop)),
      onShelf_(std::move(onShelf)), onRegisterFailure_(std::move(onRegisterFailure)) {
    // Forwards route changes to the observers, since desktopBinding() depends on the route. The
    // handler captures `this`, so the destructor clears it.
    hotkeys_.setRouteHandler([this] { changed(); });
}

ShuttleHotkeyManager::~ShuttleHotkeyManager() {
    // Cleared first, so a route change during teardown can't call back into this object. disable()
    // may still notify observers directly, so they must be callable at this point.
    hotkeys_.setRouteHandler({});
    disable();
    if (eventHandler_)
        hotkeys_.removeHandler(*eventHandler_);
}

void ShuttleHotkeyManager::setEnabled(bool enabled) {
    if (enabled)
        enable();
    else
        disable();
}

void ShuttleHotkeyManager::enable() {
    // A repeated call does nothing; otherwise the same keys would be registered twice.
    if (enabled_)
        return;
    // Installed before any key is registered, so that a press has a receiver from the start.
    installHandlerIfNeeded();
    const GlobalHotkeys::Route route = hotkeys_.route();
    if (route == GlobalHotkeys::Route::desktop || route == GlobalHotkeys::Route::checking) {
        // Set before binding, because bindThroughDesktop() notifies observers and desktopBinding()
        // would otherwise report ready or checking instead of binding.
        enabled_ = true;
        bindThroughDesktop();
        return;
    }
    if (route == GlobalHotkeys::Route::none) {
        // Nothing another program holds, and nothing to try key by key: Settings says why.
        enabled_ = true;
        VTLog::write("shuttle: enabled, but this session takes no global shortcuts");
        return;
    }
    std::vector<std::string> failed;
    // Each key stands alone: if one of three is refused, the other two stay registered, the log
    // says 2, and the failure callback names the one.
    for (const auto& hotkey : ShuttleHotkeys::all) {
        GlobalHotkeys::Ref ref = 0;
        const int status = hotkeys_.registerHotkey(
            hotkey.letter, hotkey.carbonModifiers,
            GlobalHotkeys::HotkeyID{std::string(ShuttleHotkeys::signature), hotkey.id}, ref);
        if (status == GlobalHotkeys::noErr) {
            hotKeyRefs_.push_back(ref);
        } else {
            failed.push_back(hotkey.displayString());
            // Only badAccess marks a key as held elsewhere; keys that failed with another status
            // are still named in the failure message.
            if (status == GlobalHotkeys::badAccess)
                heldElsewhere_.push_back(hotkey);
            VTLog::write(
                fmt::format("shuttle: RegisterEventHotKey failed id={} status={}", hotkey.id, status));
        }
    }
    enabled_ = true;
    VTLog::write(fmt::format("shuttle: enabled ({} hotkeys registered)", hotKeyRefs_.size()));
    // Called once with all failed keys joined by commas, after enabled_ is set, so the callback
    // already sees the finished state.
    if (!failed.empty() && onRegisterFailure_)
        onRegisterFailure_(fmt::format("{}", fmt::join(failed, ", ")));
}

void ShuttleHotkeyManager::disable() {
    if (!enabled_)
        return;
    // Empty on the desktop route, where no refs are collected.
    for (const auto ref : hotKeyRefs_)
        hotkeys_.unregisterHotkey(ref);
    hotKeyRefs_.clear();
    heldElsewhere_.clear();
    // Worked out before unbinding, so the unbinding here and the notification at the end rest on
    // the same answer.
    const bool throughDesktop = hotkeys_.route() == GlobalHotkeys::Route::desktop ||
                                hotkeys_.route() == GlobalHotkeys::Route::checking;
    if (throughDesktop)
        hotkeys_.unbindThroughDesktop();
    // Forgets the last answer, so the first one after the next enable counts as first again.
    bound_.reset();
    enabled_ = false;
    VTLog::write("shuttle: disabled");
    // Comes after the state is cleared, so on the desktop route observers read "ready" and not the
    // old binding.
    if (throughDesktop)
        changed();
}

void ShuttleHotkeyManager::bindThroughDesktop() {
    std::vector<GlobalHotkeys::DesktopShortcut> shortcuts;
    for (const auto& hotkey : ShuttleHotkeys::all)
        shortcuts.push_back({std::string(ShuttleHotkeys::name(hotkey)),
                             GlobalHotkeys::HotkeyID{std::string(ShuttleHotkeys::signature), hotkey.id},
                             hotkey.letter, hotkey.carbonModifiers, ShuttleHotkeys::description(hotkey)});
    // The callback may run more than once: for the first answer and again when the desktop changes
    // or ends the binding.
    hotkeys_.bindThroughDesktop(std::move(shortcuts), [this](const GlobalHotkeys::DesktopBinding& binding) {
        takeDesktopBinding(binding);
    });
    changed();
}

void ShuttleHotkeyManager::takeDesktopBinding(const GlobalHotkeys::DesktopBinding& binding) {
    using Outcome = GlobalHotkeys::DesktopBinding::Outcome;
    using State = ShuttleHotkeys::DesktopBinding::State;
    // The first answer completes the enable; later ones are the desktop changing its mind.
    const bool first = !bound_.has_value();
    // Starts blank for each answer, so triggers or a reason from an earlier one don't carry over.
    ShuttleHotkeys::DesktopBinding taken;
    switch (binding.outcome) {
    case Outcome::unavailable:
        // The session turned out to have no shortcuts portal: as where there is none at all.
        bound_.reset();
        VTLog::write("shuttle: enabled, but this session takes no global shortcuts (" + binding.reason + ")");
        changed();
        return;
    case Outcome::refused:
        taken.state = State::refused;
        VTLog::write("shuttle: enabled, but the shortcuts were declined when the desktop asked");
        break;
    case Outcome::failed:
        taken.state = State::failed;
        taken.reason = binding.reason;
        VTLog::write((first ? "shuttle: enabled, but the desktop did not bind the shortcuts: "
                            : "shuttle: the desktop ended the shortcuts: ") +
                     binding.reason);
        break;
    case Outcome::bound: {
        taken.state = State::bound;
        std::vector<std::string> described;
        // Matches the answer to known keys by name and skips names that match none. A key with an
        // empty trigger still counts as bound; its log entry reads "(no keys)" after the name.
        for (const auto& [name, trigger] : binding.triggers) {
            for (const auto& hotkey : ShuttleHotkeys::all) {
                if (ShuttleHotkeys::name(hotkey) != name)
                    continue;
                taken.bound.emplace_back(hotkey, trigger);
                described.push_back(fmt::format("{}={}", name, trigger.empty() ? "(no keys)" : trigger));
            }
        }
        VTLog::write(first ? fmt::format("shuttle: enabled ({} of {} hotkeys bound by the desktop: {})",
                                         taken.bound.size(), ShuttleHotkeys::all.size(),
                                         fmt::join(described, ", "))
                           : fmt::format("shuttle: the desktop now binds {}", fmt::join(described, ", ")));
        break;
    }
    }
    // Stored before notifying, because observers can read the new answer through desktopBinding().
    bound_ = taken;
    changed();
}

// Empty means the desktop isn't handling the shortcuts, either because keys are registered
// directly or because the session takes none.
std::optional<ShuttleHotkeys::DesktopBinding> ShuttleHotkeyManager::desktopBinding() const {
    using State = ShuttleHotkeys::DesktopBinding::State;
    switch (hotkeys_.route()) {
    case GlobalHotkeys::Route::grabs:
    case GlobalHotkeys::Route::none:
        return std::nullopt;
    case GlobalHotkeys::Route::checking:
        // The same route reads as "binding" once enabled, because the request has already been
        // made, and as "checking" before that.
        return ShuttleHotkeys::DesktopBinding{enabled_ ? State::binding : State::checking, {}, {}};
    case GlobalHotkeys::Route::desktop:
        break;
    }
    if (!enabled_)
        return ShuttleHotkeys::DesktopBinding{State::ready, {}, {}};
    // Enabled but not yet answered shows as binding; after that, the latest stored answer is
    // returned.
    return bound_.value_or(ShuttleHotkeys::DesktopBinding{State::binding, {}, {}});
}

void ShuttleHotkeyManager::observeChanges(std::function<void()> changed) {
    observers_.push_back(std::move(changed));
}

void ShuttleHotkeyManager::changed() {
    // An observer may add another.
    const auto observers = observers_;
    // Runs over the copy, so an observer added during this round is first called at the next
    // change.
    for (const auto& observer : observers)
        observer();
}

// Presses with another signature are reported as not handled. With this signature the press counts
// as handled even if no callback matches the id.
int ShuttleHotkeyManager::handlePress(const GlobalHotkeys::HotkeyID& id) {
    if (id.signature != ShuttleHotkeys::signature)
        return GlobalHotkeys::eventNotHandled;
    handle(id.id);
    return GlobalHotkeys::noErr;
}

void ShuttleHotkeyManager::installHandlerIfNeeded() {
    // Installed once and kept through disable(), so enabling again doesn't add a second handler;
    // the destructor removes it.
    if (!eventHandler_)
        eventHandler_ =
            hotkeys_.installHandler([this](const GlobalHotkeys::HotkeyID& id) { return handlePress(id); });
}

void ShuttleHotkeyManager::handle(std::uint32_t id) {
    // An id whose callback is empty falls through the remaining tests and does nothing.
    if (id == ShuttleHotkeys::stage.id && onStage_)
        onStage_();
    else if (id == ShuttleHotkeys::drop.id && onDrop_)
        onDrop_();
    else if (id == ShuttleHotkeys::shelf.id && onShelf_)
        onShelf_();
}

} // namespace veltrip
