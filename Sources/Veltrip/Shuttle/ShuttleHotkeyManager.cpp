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
      onShelf_(std::move(onShelf)), onRegisterFailure_(std::move(onRegisterFailure)) {}

ShuttleHotkeyManager::~ShuttleHotkeyManager() {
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
    if (enabled_)
        return;
    installHandlerIfNeeded();
    if (!hotkeys_.takesShortcuts()) {
        // Nothing another program holds, and nothing to try key by key: Settings says why.
        enabled_ = true;
        VTLog::write("shuttle: enabled, but this session takes no global shortcuts");
        return;
    }
    std::vector<std::string> failed;
    for (const auto& hotkey : ShuttleHotkeys::all) {
        GlobalHotkeys::Ref ref = 0;
        const int status = hotkeys_.registerHotkey(
            hotkey.letter, hotkey.carbonModifiers,
            GlobalHotkeys::HotkeyID{std::string(ShuttleHotkeys::signature), hotkey.id}, ref);
        if (status == GlobalHotkeys::noErr) {
            hotKeyRefs_.push_back(ref);
        } else {
            failed.push_back(hotkey.displayString());
            if (status == GlobalHotkeys::badAccess)
                heldElsewhere_.push_back(hotkey);
            VTLog::write(
                fmt::format("shuttle: RegisterEventHotKey failed id={} status={}", hotkey.id, status));
        }
    }
    enabled_ = true;
    VTLog::write(fmt::format("shuttle: enabled ({} hotkeys registered)", hotKeyRefs_.size()));
    if (!failed.empty() && onRegisterFailure_)
        onRegisterFailure_(fmt::format("{}", fmt::join(failed, ", ")));
}

void ShuttleHotkeyManager::disable() {
    if (!enabled_)
        return;
    for (const auto ref : hotKeyRefs_)
        hotkeys_.unregisterHotkey(ref);
    hotKeyRefs_.clear();
    heldElsewhere_.clear();
    enabled_ = false;
    VTLog::write("shuttle: disabled");
}

int ShuttleHotkeyManager::handlePress(const GlobalHotkeys::HotkeyID& id) {
    if (id.signature != ShuttleHotkeys::signature)
        return GlobalHotkeys::eventNotHandled;
    handle(id.id);
    return GlobalHotkeys::noErr;
}

void ShuttleHotkeyManager::installHandlerIfNeeded() {
    if (!eventHandler_)
        eventHandler_ =
            hotkeys_.installHandler([this](const GlobalHotkeys::HotkeyID& id) { return handlePress(id); });
}

void ShuttleHotkeyManager::handle(std::uint32_t id) {
    if (id == ShuttleHotkeys::stage.id && onStage_)
        onStage_();
    else if (id == ShuttleHotkeys::drop.id && onDrop_)
        onDrop_();
    else if (id == ShuttleHotkeys::shelf.id && onShelf_)
        onShelf_();
}

} // namespace veltrip
