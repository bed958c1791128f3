/*
 * Builds a tool button that opens its menu on press, registering its accessible interface first.
 */
#include "Veltrip/InstantMenuButton.h"

#include "Veltrip/InstantMenuButtonAccessible.h"

namespace veltrip {

InstantMenuButton::InstantMenuButton(QWidget* parent) : QToolButton(parent) {
    InstantMenuButtonAccessible::install();
    setPopupMode(QToolButton::InstantPopup);
}

} // namespace veltrip
