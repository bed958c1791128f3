#include "Veltrip/PanelWindow.h"

#include "Veltrip/WindowSpaceRepair.h"

#include <QKeyEvent>

namespace veltrip {

PanelWindow::PanelWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void PanelWindow::cancelOperation() {
    close();
}

void PanelWindow::orderFrontRegardless() {
    show();
    raise();
    WindowSpaceRepair::checkLater(this);
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    const bool controlPeriod = event->key() == Qt::Key_Period && event->modifiers() == Qt::ControlModifier;
    if (escape || controlPeriod) {
        cancelOperation();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace veltrip
