#pragma once

#include "VeltripCore/Shuttle/ShuttleHotkeys.h"
#include "VeltripDesktop/GlobalHotkeys.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// The keyboard shuttle's three shortcuts: registers them system-wide (or, where the desktop binds
// shortcuts itself, asks it to), maps a press to its action and says which ones another program
// already holds or what the desktop made of them. Main thread only.
class ShuttleHotkeyManager {
public:
    // Registers nothing yet.
    ShuttleHotkeyManager(GlobalHotkeys& hotkeys, std::function<void()> onStage, std::function<void()> onDrop,
                         std::function<void()> onShelf,
                         std::function<void(const std::string& failedShortcuts)> onRegisterFailure);
    // Disables itself and removes its press handler.
    ~ShuttleHotkeyManager();
    ShuttleHotkeyManager(const ShuttleHotkeyManager&) = delete;
    ShuttleHotkeyManager& operator=(const ShuttleHotkeyManager&) = delete;

    void setEnabled(bool enabled);
    // Shortcuts that failed are tried again only by a disable and a new enable.
    void enable();
    void disable();
    bool enabled() const { return enabled_; }
    // Whether the session delivers the shortcuts at all (a Wayland session without the desktop's
    // shortcuts portal does not).
    bool shortcutsAvailable() const { return hotkeys_.route() != GlobalHotkeys::Route::none; }
    // Where the desktop binds the shortcuts itself: what it made of them; none where the keys are
    // grabbed, or not taken at all.
    std::optional<ShuttleHotkeys::DesktopBinding> desktopBinding() const;
    // Runs `changed` whenever the desktop's binding, or whether there is one, changes.
    void observeChanges(std::function<void()> changed);
    // The shortcuts this enable could not take because another program holds their keys, in
    // registration order; empty while disabled.
    const std::vector<ShuttleHotkeys::Hotkey>& heldElsewhere() const { return heldElsewhere_; }

    // A press: runs the action when the press carries this app's signature, and answers whether
    // it was taken (noErr) or left to other handlers (eventNotHandled).
    int handlePress(const GlobalHotkeys::HotkeyID& id);

private:
    void installHandlerIfNeeded();
    void handle(std::uint32_t id);
    void bindThroughDesktop();
    void takeDesktopBinding(const GlobalHotkeys::DesktopBinding& binding);
    void changed();

    GlobalHotkeys& hotkeys_;
    std::function<void()> onStage_;
    std::function<void()> onDrop_;
    std::function<void()> onShelf_;
    std::function<void(const std::string&)> onRegisterFailure_;
    std::vector<GlobalHotkeys::Ref> hotKeyRefs_;
    std::vector<ShuttleHotkeys::Hotkey> heldElsewhere_;
    std::optional<int> eventHandler_;
    bool enabled_ = false;
    // What the desktop made of the shortcuts while enabled; none before it first answers.
    std::optional<ShuttleHotkeys::DesktopBinding> bound_;
    std::vector<std::function<void()>> observers_;
};

} // namespace veltrip
