#pragma once

#include <QAccessibleWidget>

namespace veltrip {

class InstantMenuButton;

// An instant menu button as assistive technology finds it: a menu button named by its accessible
// name, whose "ShowMenu" and "Press" actions open the menu, and whose one child is the menu (an open
// menu is no window of the application's, so this is where its entries are found).
class InstantMenuButtonAccessible : public QAccessibleWidget {
public:
    // Has Qt's accessibility ask this for every such button; once per process is enough, and it must
    // come before the first button is made.
    static void install();

    explicit InstantMenuButtonAccessible(InstantMenuButton* button);

    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;
};

} // namespace veltrip
