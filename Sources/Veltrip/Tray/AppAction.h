#pragma once

namespace veltrip {

// What the tray menu and the panels' shortcuts can ask the app to do.
enum class AppAction {
    showShelf,
    showDestinations,
    showActivityHistory,
    showSetupHealth,
    showPreferences,
    contactSupport,
    quit,
    closeWindow,
};

} // namespace veltrip
