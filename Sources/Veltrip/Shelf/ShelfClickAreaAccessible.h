#pragma once

#include <QAccessibleWidget>

namespace veltrip {

class ShelfClickArea;

// A Shelf click area as assistive technology finds it: a button, named by the accessible name the
// card gives it (its tooltip), pressed through its action as a click on it would be.
class ShelfClickAreaAccessible : public QAccessibleWidget {
public:
    // Has Qt's accessibility ask this for every click area; once per process is enough, and it must
    // come before the first area is made.
    static void install();

    explicit ShelfClickAreaAccessible(ShelfClickArea* area);

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
};

} // namespace veltrip
