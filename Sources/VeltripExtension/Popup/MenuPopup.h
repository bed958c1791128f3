#pragma once

#include "VeltripExtension/MenuItem.h"

#include <QIcon>
#include <QPoint>

#include <memory>

class QAction;
class QMenu;

namespace veltrip {

// A menu tree as a Qt popup menu. The tree must outlive the popup: a chosen action points back into it.
class MenuPopup {
public:
    MenuPopup(const MenuItem& root, const QIcon& windowIcon);
    ~MenuPopup();
    MenuPopup(const MenuPopup&) = delete;
    MenuPopup& operator=(const MenuPopup&) = delete;

    QMenu& menu() { return *menu_; }
    // Shows the menu at `position` until it closes; the chosen item, or none when dismissed.
    const MenuItem* exec(const QPoint& position);
    // The tree item behind one of the menu's actions; none for a submenu, a header or a separator.
    static const MenuItem* item(const QAction* action);

private:
    std::unique_ptr<QMenu> menu_;
};

} // namespace veltrip
