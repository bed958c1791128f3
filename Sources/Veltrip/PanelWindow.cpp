#include "Veltrip/PanelWindow.h"

#include "Veltrip/WindowSpaceRepair.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>

namespace veltrip {

PanelWindow::PanelWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void PanelWindow::cancelOperation() {
    if (escapeButton_ && escapeButton_->isEnabled()) {
        escapeButton_->click();
        return;
    }
    close();
}

void PanelWindow::orderFrontRegardless() {
    if (joinsAllSpaces_)
        WindowSpaceRepair::joinAllSpaces(this);
    show();
    raise();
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

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    const bool controlPeriod = event->key() == Qt::Key_Period && event->modifiers() == Qt::ControlModifier;
    if (escape || controlPeriod) {
        cancelOperation();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && returnButton_) {
        if (returnButton_->isEnabled() && returnButton_->isVisible())
            returnButton_->click();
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
