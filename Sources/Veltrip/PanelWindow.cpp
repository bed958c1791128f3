/*
 * Gives a panel its keyboard handling, its closing signal and its placement on screen. Unclaimed
 * keys end at the Escape or Return button, or at a normal close, which emits the signal once
 * accepted. Placement may take two passes: one before showing, and one after the first expose if
 * the frame size was not yet known.
 */
#include "Veltrip/PanelWindow.h"

#include "Veltrip/WindowChrome.h"
#include "Veltrip/WindowSpaceRepair.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>

namespace veltrip {

PanelWindow::PanelWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void PanelWindow::cancelOperation() {
    // A disabled or already destroyed Escape button does not block the key: the panel closes
    // instead.
    if (escapeButton_ && escapeButton_->isEnabled()) {
        escapeButton_->click();
        return;
    }
    close();
}

void PanelWindow::orderFrontRegardless() {
    if (joinsAllSpaces_)
        WindowSpaceRepair::joinAllSpaces(this);
    const bool frameKnown = placeInsideVisibleScreen(this);
    show();
    raise();
    if (!frameKnown && windowHandle() != nullptr) {
        // The title bar and borders are known only once the window manager has framed the window,
        // which it does before the window is first exposed.
        placeOnceFramed_ = true;
        windowHandle()->removeEventFilter(this);
        windowHandle()->installEventFilter(this);
    }
    if (joinsAllSpaces_)
        WindowSpaceRepair::joinAllSpaces(this);
    WindowSpaceRepair::checkLater(this);
}

void PanelWindow::setReturnButton(QAbstractButton* button) {
    returnButton_ = button;
}

void PanelWindow::setEscapeButton(QAbstractButton* button) {
    escapeButton_ = button;
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (placeOnceFramed_ && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        // Cleared first, so later exposes leave the panel where the user has moved it. The filter
        // stays installed but does nothing until the flag is set again.
        placeOnceFramed_ = false;
        // Not inside the expose itself: moving there would paint at the old place once more.
        QMetaObject::invokeMethod(
            this, [this] { placeInsideVisibleScreen(this); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    const bool controlPeriod = event->key() == Qt::Key_Period && event->modifiers() == Qt::ControlModifier;
    if (escape || controlPeriod) {
        cancelOperation();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, so that bit is masked out. Shift+Return still
    // goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && returnButton_) {
        if (returnButton_->isEnabled() && returnButton_->isVisible())
            returnButton_->click();
        // The key is consumed even when the button is disabled or hidden, so it does not travel on
        // to a parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit willClose();
}

} // namespace veltrip
