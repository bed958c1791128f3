/*
 * Turns a plain widget into a floating dark panel: window flags, focus rules, light text colours
 * and an event filter for dragging.
 */
#include "Veltrip/HudPanelStyle.h"

#include "Veltrip/WindowChrome.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>
#include <QWindow>

namespace veltrip {

namespace {

// Lets the user drag the panel by any part of it that no control takes.
class DragByBackground final : public QObject {
public:
    using QObject::QObject;

protected:
    // A press that a child widget ignores travels up to the panel and arrives here too. When the
    // system takes over the move, true is returned and the press goes no further; otherwise it is
    // handled as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            auto* widget = static_cast<QWidget*>(watched);
            // There is no window handle until the native window exists.
            if (QWindow* window = widget->windowHandle())
                return window->startSystemMove();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void makeHudPanel(QWidget& panel) {
    panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.setFocusPolicy(Qt::NoFocus);

    useSolidHUDBackground(&panel);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255));
    palette.setColor(QPalette::Text, QColor(255, 255, 255));
    palette.setColor(QPalette::PlaceholderText, QColor(235, 235, 245, 153));
    palette.setColor(QPalette::Button, QColor(90, 90, 90));
    palette.setColor(QPalette::ButtonText, QColor(255, 255, 255));
    panel.setPalette(palette);
    // The panel is the filter's parent and deletes it.
    panel.installEventFilter(new DragByBackground(&panel));
}

} // namespace veltrip
