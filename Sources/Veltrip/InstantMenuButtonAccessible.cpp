#include "Veltrip/InstantMenuButtonAccessible.h"

#include "Veltrip/InstantMenuButton.h"

#include <QMenu>
#include <QTimer>

namespace veltrip {

void InstantMenuButtonAccessible::install() {
    // Qt forgets its factories when its application goes and takes one it already has only once:
    // installed with every widget that needs it, so a later application (tests make many) has it too.
    QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
        if (className != QLatin1String(InstantMenuButton::staticMetaObject.className()))
            return nullptr;
        auto* button = qobject_cast<InstantMenuButton*>(object);
        return button != nullptr ? new InstantMenuButtonAccessible(button) : nullptr;
    });
}

InstantMenuButtonAccessible::InstantMenuButtonAccessible(InstantMenuButton* button)
    : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

QAccessible::State InstantMenuButtonAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = true;
    return state;
}

int InstantMenuButtonAccessible::childCount() const {
    return static_cast<InstantMenuButton*>(widget())->menu() != nullptr ? 1 : 0;
}

QAccessibleInterface* InstantMenuButtonAccessible::child(int index) const {
    QMenu* menu = static_cast<InstantMenuButton*>(widget())->menu();
    return index == 0 && menu != nullptr ? QAccessible::queryAccessibleInterface(menu) : nullptr;
}

int InstantMenuButtonAccessible::indexOfChild(const QAccessibleInterface* child) const {
    QMenu* menu = static_cast<InstantMenuButton*>(widget())->menu();
    return child != nullptr && menu != nullptr && child->object() == menu ? 0 : -1;
}

QStringList InstantMenuButtonAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled())
        names = QStringList{showMenuAction(), pressAction()} + names;
    return names;
}

void InstantMenuButtonAccessible::doAction(const QString& name) {
    if ((name != showMenuAction() && name != pressAction()) || !widget()->isEnabled()) {
        QAccessibleWidget::doAction(name);
        return;
    }
    // The menu runs until it is closed: the caller is answered first, then it opens.
    auto* button = static_cast<InstantMenuButton*>(widget());
    QTimer::singleShot(0, button, [button] { button->showMenu(); });
}

} // namespace veltrip
