#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace veltrip {

// The window of every utility panel: the tool windows, the activity history and destinations
// windows, Settings and Setup Health. Creators choose flags, title and behaviour; the default is a
// tool window, which keeps the panel out of the taskbar.
class PanelWindow : public QWidget {
    Q_OBJECT

public:
    explicit PanelWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Tool);

    // Escape (and Ctrl+.) when no control took the key: presses the Escape button when there is
    // one, else closes through the normal close path, so a close handler that refuses keeps the panel open.
    void cancelOperation();
    // Shows the panel in front whichever app is active, inside the visible area of its screen, on
    // every desktop when it joins them all, then has the window-Space repair look at it.
    void orderFrontRegardless();
    // Off by default: the panel stays on the desktop where it was shown.
    void setJoinsAllSpaces(bool joins) { joinsAllSpaces_ = joins; }
    bool joinsAllSpaces() const { return joinsAllSpaces_; }

    // The button Return presses when no control took the key; a disabled one is not pressed.
    void setReturnButton(QAbstractButton* button);
    // The button Escape presses instead of closing the panel.
    void setEscapeButton(QAbstractButton* button);

signals:
    // The panel is closing: by its close button, Escape or a close() of its owner.
    void willClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QAbstractButton> returnButton_;
    QPointer<QAbstractButton> escapeButton_;
    bool joinsAllSpaces_ = false;
    // Shown before the window manager had framed it: placed again once it is on screen.
    bool placeOnceFramed_ = false;
};

} // namespace veltrip
