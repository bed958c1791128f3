#pragma once

#include "VeltripDesktop/FinderHost.h"

#include <vector>

// The screens of the desktop in the y-up coordinates the Shelf lays itself out in, which run from
// the bottom edge of the main screen.
namespace veltrip::DesktopScreens {

// A screen's top-left rectangles: the whole screen and the part panels and docks leave free.
struct TopLeftRects {
    Rect geometry;
    Rect available;
};

// The main screen first.
std::vector<FinderHost::Screen> fromTopLeft(const std::vector<TopLeftRects>& rects);
// The screens Qt knows; none without a GUI application.
std::vector<FinderHost::Screen> current();

} // namespace veltrip::DesktopScreens
