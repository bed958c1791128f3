#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What a screen reader or an automation tool does to a control: everything goes through the
// control's accessibility interface, as it would over the accessibility bus, and nothing through
// the pointer or the keyboard.
namespace veltrip::testing::AccessibleControl {

QString name(QWidget* control);
QStringList actions(QWidget* control);
// Runs the named action ("Press", "Toggle"…); false when the control does not offer it.
bool act(QWidget* control, const QString& action);
// Replaces the whole text of an editable control.
bool setText(QWidget* control, const QString& text);

} // namespace veltrip::testing::AccessibleControl
