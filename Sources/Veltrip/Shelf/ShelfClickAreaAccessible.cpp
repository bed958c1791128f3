#include "Veltrip/Shelf/ShelfClickAreaAccessible.h"

#include "Veltrip/Shelf/ShelfClickArea.h"

namespace veltrip {

void ShelfClickAreaAccessible::install() {
    // Qt forgets its factories when its application goes and takes one it already has only once:
    // installed with every widget that needs it, so a later application (tests make many) has it too.
    QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
        if (className != QLatin1String(ShelfClickArea::staticMetaObject.className()))
            return nullptr;
        auto* area = qobject_cast<ShelfClickArea*>(object);
        return area != nullptr ? new ShelfClickAreaAccessible(area) : nullptr;
    });
}

ShelfClickAreaAccessible::ShelfClickAreaAccessible(ShelfClickArea* area)
    : QAccessibleWidget(area, QAccessible::Button) {}

QStringList ShelfClickAreaAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void ShelfClickAreaAccessible::doAction(const QString& name) {
    if (name == pressAction() && widget()->isEnabled())
        static_cast<ShelfClickArea*>(widget())->click();
    else
        QAccessibleWidget::doAction(name);
}

} // namespace veltrip
