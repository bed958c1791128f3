/*
 * Turns a menu tree into a QMenu and a chosen QAction back into its tree item. The constructor
 * fills the menu recursively, storing in each action the address of the item it came from; exec
 * shows the menu and reads that address back. Nothing is copied from the tree for this, so moving
 * or changing its items while the popup exists would leave the addresses dangling.
 */
#include "VeltripExtension/Popup/MenuPopup.h"

#include "VeltripDesktop/ControlTitle.h"
#include "VeltripDesktop/SymbolImage.h"

#include <QAction>
#include <QMenu>

namespace veltrip {

namespace {

// Drawn larger than a menu shows it, so that it stays sharp on a scaled screen.
constexpr int symbolSize = 32;
const QColor destructiveRed(0xe0, 0x1b, 0x24);

void fill(QMenu& menu, const MenuItem& tree) {
    for (const auto& item : tree.submenu) {
        if (item.isSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.hasSubmenu) {
            QMenu* submenu = menu.addMenu(ControlTitle::literal(item.title));
            fill(*submenu, item);
            // The action that stands for the submenu in its parent, so the icon and enabled state
            // set below apply to submenus too.
            action = submenu->menuAction();
        } else {
            action = menu.addAction(ControlTitle::literal(item.title));
            // Without this data an action maps to no item.
            if (item.action)
                action->setData(QVariant::fromValue(static_cast<const void*>(&item)));
        }
        if (!item.symbol.empty()) {
            const QColor tint = item.tint == MenuItem::Tint::red ? destructiveRed
                                                                 : menu.palette().color(QPalette::WindowText);
            const QPixmap image = SymbolImage::pixmap(item.symbol, symbolSize, tint);
            if (!image.isNull()) {
                action->setIcon(QIcon(image));
                action->setIconVisibleInMenu(true);
            }
        }
        action->setEnabled(item.enabled);
    }
}

} // namespace

MenuPopup::MenuPopup(const MenuItem& root, const QIcon& windowIcon) : menu_(std::make_unique<QMenu>()) {
    menu_->setTitle(ControlTitle::literal(root.title));
    menu_->setWindowTitle(QString::fromStdString(root.title));
    menu_->setWindowIcon(windowIcon);
    fill(*menu_, root);
}

MenuPopup::~MenuPopup() = default;

const MenuItem* MenuPopup::exec(const QPoint& position) {
    return item(menu_->exec(position));
}

const MenuItem* MenuPopup::item(const QAction* action) {
    if (!action)
        return nullptr;
    // An action without data holds an empty variant, which converts to a null pointer.
    return static_cast<const MenuItem*>(action->data().value<const void*>());
}

} // namespace veltrip
