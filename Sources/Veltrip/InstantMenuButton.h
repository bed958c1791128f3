#pragma once

#include <QToolButton>

namespace veltrip {

// A tool button that opens its menu as soon as it is pressed, and whose menu assistive technology
// opens through the button's "ShowMenu" or "Press" action as a click would. Qt's own accessible
// tool button ignores "ShowMenu" on such a button.
class InstantMenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit InstantMenuButton(QWidget* parent = nullptr);
};

} // namespace veltrip
