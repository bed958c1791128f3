#pragma once

#include <memory>

class QWidget;

namespace veltrip {

class Scheduler;
class WindowServer;

// Puts back a window that the app has just shown but that the window manager placed on no desktop,
// so the user would see nothing: whether it joins every desktop is flipped for a moment and the
// window is brought front again. Main thread only.
namespace WindowSpaceRepair {

// Watches windows becoming active and the app becoming active. Later calls do nothing.
void start();
// Checks `window` a moment from now (nothing happens when it is gone by then).
void checkLater(QWidget* window);
// Puts `window` on every desktop, through the same window server; makes its native window if need be,
// so a window about to be shown is placed there from the start (call it again once it is shown).
void joinAllSpaces(QWidget* window);
// The window server and the clock the repair uses; unless set, the session's own and the event loop.
void useServices(std::shared_ptr<WindowServer> server, std::shared_ptr<Scheduler> scheduler);

} // namespace WindowSpaceRepair

} // namespace veltrip
