#pragma once

#include "Veltrip/Tray/AppAction.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace veltrip {

// One row of a menu: an action, or a separator when it has none.
struct AppMenuEntry {
    std::optional<AppAction> action;
    std::string title;
    std::string shortcut; // portable key text, "Ctrl+S"; empty for none
    std::string toolTip;
    bool enabled = true;

    bool operator==(const AppMenuEntry&) const = default;
};

// The app's two menus as data, and their Qt form. An action whose feature the app lacks is shown
// disabled rather than left out, so the menus keep their shape.
namespace AppMenus {

using IsAvailable = std::function<bool(AppAction)>;
using Perform = std::function<void(AppAction)>;

std::string supportToolTip();

// The tray icon's menu.
std::vector<AppMenuEntry> statusMenu(const IsAvailable& isAvailable);
// What the app menu gives the key window where there is no menu bar: the window commands with
// their shortcuts, Quit and the (never shown) Close.
std::vector<AppMenuEntry> windowShortcuts(const IsAvailable& isAvailable);

std::unique_ptr<QMenu> buildMenu(const std::vector<AppMenuEntry>& entries, const Perform& perform);
// One action per entry with a shortcut, each acting while its window is the active one.
QList<QAction*> buildShortcutActions(const std::vector<AppMenuEntry>& entries, const Perform& perform,
                                     QObject* parent);

} // namespace AppMenus

} // namespace veltrip
