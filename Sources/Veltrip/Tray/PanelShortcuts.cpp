/*
 * Makes one set of actions from the menu entries and shares it among the panels. Once installed as
 * an event filter on the application, it adds the set to each PanelWindow being shown, and lets
 * every event through.
 */
#include "Veltrip/Tray/PanelShortcuts.h"

#include "Veltrip/PanelWindow.h"

#include <QAction>
#include <QEvent>

namespace veltrip {

PanelShortcuts::PanelShortcuts(const std::vector<AppMenuEntry>& entries, const AppMenus::Perform& perform,
                               QObject* parent)
    : QObject(parent), actions_(AppMenus::buildShortcutActions(entries, perform, this)) {}

void PanelShortcuts::attach(QWidget* window) const {
    for (QAction* action : actions_) {
        // A panel gets a Show event each time it reappears, not just the first time.
        if (!window->actions().contains(action))
            window->addAction(action);
    }
}

bool PanelShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* panel = qobject_cast<PanelWindow*>(watched))
            attach(panel);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace veltrip
