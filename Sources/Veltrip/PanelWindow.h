#pragma once

#include <QWidget>

namespace veltrip {

// The window of every utility panel: the tool windows, the activity history and destinations
// windows, Settings and Setup Health. Creators choose flags, title and behaviour; the default is a
// tool window, which keeps the panel out of the taskbar.
class PanelWindow : public QWidget {
    Q_OBJECT

public:
    explicit PanelWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Tool);

    // Escape (and Ctrl+.) when no control took the key: closes through the normal close path, so a
    // close handler that refuses keeps the panel open.
    void cancelOperation();
    // Shows the panel in front whichever app is active, then has the window-Space repair look at it.
    void orderFrontRegardless();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace veltrip
