/*
 * Works a widget through Qt's accessibility interface inside the test's own process, without a
 * bus. The interface is asked for anew on each call and nothing is kept between calls; a widget
 * without one yields an empty name, no actions and false.
 */
#include "AccessibleControl.h"

#include <QAccessible>
#include <QWidget>

namespace veltrip::testing::AccessibleControl {

QString name(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

QStringList actions(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface* actions = accessible != nullptr ? accessible->actionInterface() : nullptr;
    return actions != nullptr ? actions->actionNames() : QStringList();
}

bool act(QWidget* control, const QString& action) {
    // An action can be listed only if both interfaces exist, so the next statement uses them
    // without checking for null.
    if (!actions(control).contains(action))
        return false;
    QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(action);
    return true;
}

bool setText(QWidget* control, const QString& text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (accessible == nullptr || accessible->editableTextInterface() == nullptr)
        return false;
    const int length = accessible->textInterface()->characterCount();
    // The range from 0 to the current length covers the whole old text, so none of it is left
    // beside the new.
    accessible->editableTextInterface()->replaceText(0, length, text);
    return true;
}

} // namespace veltrip::testing::AccessibleControl
