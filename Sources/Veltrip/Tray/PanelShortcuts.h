#pragma once

#include "Veltrip/Tray/AppMenus.h"

#include <QList>
#include <QObject>

class QAction;
class QWidget;

namespace veltrip {

// Gives every panel the app's window commands and their shortcuts, which a desktop without a
// global menu bar has no other place for. Watches the application for panels being shown.
class PanelShortcuts : public QObject {
    Q_OBJECT

public:
    // One action per entry with a shortcut, owned here.
    PanelShortcuts(const std::vector<AppMenuEntry>& entries, const AppMenus::Perform& perform,
                   QObject* parent = nullptr);

    const QList<QAction*>& actions() const { return actions_; }

    // Adds the actions to `window` unless it has them.
    void attach(QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QAction*> actions_;
};

} // namespace veltrip
