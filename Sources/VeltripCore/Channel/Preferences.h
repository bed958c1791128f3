#pragma once

#include "VeltripCore/Channel/PreferenceKey.h"
#include "VeltripCore/Destinations/OpenAppAvailability.h"
#include "VeltripCore/Destinations/OpenAppKind.h"
#include "VeltripCore/Foundation/Point.h"
#include "VeltripCore/Shelf/ShelfDockGeometry.h"

#include "VeltripPlatform/DefaultsSuite.h"

#include <optional>
#include <string>
#include <vector>

// Typed access to the settings in the app-group defaults suite, which the app writes and the menu
// program reads. Readers never fail; every write reaches the file at once.
namespace veltrip::Preferences {

// Every setting of the suite, declared once: its key, its type and what it reads as when absent. The
// named readers and writers below are built on these; a reader that needs several settings of one
// moment reads them from one `defaults().snapshot()`.
namespace Keys {
inline const PreferenceKey<bool> keyboardShuttleEnabled{"keyboardShuttleEnabled", false};
inline const PreferenceKey<bool> openTerminalEnabled{"openTerminalEnabled", true};
inline const PreferenceKey<bool> openITermEnabled{"openITermEnabled", true};
inline const PreferenceKey<bool> openEditorEnabled{"openEditorEnabled", true};
inline const PreferenceKey<bool> showInMenuBar{"showInMenuBar", true};
inline const PreferenceKey<bool> setupTipsDismissed{"setupTipsDismissed", false};
inline const PreferenceKey<bool> setupHealthShown{"setupHealthShown", false};
inline const PreferenceKey<ShelfDockGeometry::Position> shelfPosition{"shelfPosition",
                                                                      ShelfDockGeometry::Position::right};
// The floating Shelf's top-left point: a point only when both are stored.
inline const PreferenceKey<std::optional<double>> shelfFloatingTopLeftX{"shelfFloatingTopLeftX",
                                                                        std::nullopt};
inline const PreferenceKey<std::optional<double>> shelfFloatingTopLeftY{"shelfFloatingTopLeftY",
                                                                        std::nullopt};
inline const PreferenceKey<std::optional<OpenAppAvailability>> openAppAvailability{"openAppAvailability",
                                                                                   std::nullopt};
// The old stored conflict choice: read and removed, never written.
inline const PreferenceKey<std::optional<std::string>> legacyConflictResolution{"defaultConflictResolution",
                                                                                std::nullopt};

// The switch of one open-in tool.
const PreferenceKey<bool>& openAppEnabled(OpenAppKind kind);
} // namespace Keys

// The app-group suite; none when the group container is unavailable. Every stored list lives here
// and reads as empty (and stores nothing) without it.
std::optional<DefaultsSuite> appGroupSuite();
// The suite the preferences use: the app-group suite, else this process's standard defaults.
DefaultsSuite defaults();

bool keyboardShuttleEnabled();
void setKeyboardShuttleEnabled(bool enabled);

bool openAppUserEnabled(OpenAppKind kind);
void setOpenAppUserEnabled(OpenAppKind kind, bool enabled);

bool showInMenuBarEnabled();
void setShowInMenuBarEnabled(bool enabled);

bool didDismissSetupTips();
void setDidDismissSetupTips(bool dismissed);

bool hasShownSetupHealth();
void setHasShownSetupHealth(bool shown);

ShelfDockGeometry::Position shelfPosition();
void setShelfPosition(ShelfDockGeometry::Position position);

std::optional<Point> shelfFloatingTopLeft();
void setShelfFloatingTopLeft(Point point);

std::optional<OpenAppAvailability> storedOpenAppAvailability();
// The same from `defaults()` already opened, such as a snapshot of it.
std::optional<OpenAppAvailability> storedOpenAppAvailability(const DefaultsSuite& suite);
OpenAppAvailability openAppAvailability();
void setOpenAppAvailability(const std::optional<OpenAppAvailability>& availability);

std::vector<std::string> storedLegacyConflictResolutions();
std::vector<std::string> migrateLegacyConflictResolutionToPrompt();

} // namespace veltrip::Preferences
