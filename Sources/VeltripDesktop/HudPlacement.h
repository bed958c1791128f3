#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the floating notices sit: the top-right corner of the visible area of the screen that holds
// the pointer, 22 pixels in from both edges.
namespace veltrip::HudPlacement {

inline constexpr int margin = 22;

// The visible area of the screen under the pointer, else the primary screen's, else the first
// screen's, else 1200 × 800 at the origin.
QRect visibleFrame();
QPoint topRightOrigin(const QRect& visibleFrame, const QSize& windowSize);
void place(QWidget& window);

} // namespace veltrip::HudPlacement
