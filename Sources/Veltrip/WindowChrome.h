#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QWidget;

// The small building blocks the app's windows share.
namespace veltrip {

// The arithmetic of fitInsideVisibleScreen, in the screen's top-down coordinates.
namespace WindowFit {

// The list's new minimum height when the window is `overflow` taller than the visible screen: the
// overflow, rounded up to whole pixels, comes off the list, never below `floor`. Half a pixel or less
// changes nothing, nor does a list already at or below the floor.
double listMinimum(double overflow, double listMinimum, double floor);
// The frame moved and shortened to lie inside `visible`: at most its height, its bottom raised to the
// visible bottom, its top lowered to the visible top. The left edge and width stay.
QRectF clampedFrame(const QRectF& frame, const QRectF& visible);
// The frame moved, and cut to `visible`'s size where it is larger, so that it lies wholly inside
// `visible`: a window placed partly off its screen comes back by the least distance.
QRect placedInside(const QRect& frame, const QRect& visible);

} // namespace WindowFit

// Keeps a tall window inside the visible part of its screen by giving up list height (the `list`
// widget's minimum height) down to `floor`, then moving and shortening the window.
void fitInsideVisibleScreen(QWidget* window, QWidget* list, double floor);

// Puts a window, before it is shown or again while it is, wholly inside the visible area (less
// panels and docks) of the screen it opens on: the screen holding most of its frame, else the one
// under the pointer. A window never placed before is centred there first. The window manager's
// frame counts once it is known; before a first show it is not, so the caller fits again once the
// window is framed. Answers whether the frame was known.
bool placeInsideVisibleScreen(QWidget* window);

// The window's minimum size: `designMinimum`, widened or heightened to what its layout needs, so no
// button or label is ever squeezed below its own text at any font. A smaller window grows to it.
void useContentMinimumSize(QWidget* window, const QSize& designMinimum);

// The symbol-and-title header of the tool windows, with a subtitle below; `symbol` is a design
// symbol name drawn through SymbolImage in the accent colour, and a name it does not know shows no
// image.
QWidget* makeWindowHeader(const QString& symbol, const QString& title, const QString& subtitle);

// Whether the window is of a kind the window manager gives a title bar: a window, dialog, sheet,
// drawer or tool window, not a pop-up, tool tip or splash screen.
bool isTitledKind(const QWidget* window);

// Whether one of the app's own windows is shown. The window the tray icon is drawn in, menus and
// tool tips are the desktop's furniture, not windows the user opened.
bool hasVisibleAppWindows();

// The solid dark background of the two notice panels.
void useSolidHUDBackground(QWidget* panel);

// Puts a notice panel in its corner, on whichever desktop the user is on then and later, and in
// front: shown when hidden, raised above whatever came since when already up.
void bringNoticeFront(QWidget& panel);

} // namespace veltrip
