#include "VeltripDesktop/FinderHost.h"

#include "VeltripDesktop/AbsentFinderHost.h"
#include "VeltripDesktop/DesktopSession.h"
#include "VeltripDesktop/X11FinderHost.h"

#include <QGuiApplication>

namespace veltrip {

std::shared_ptr<FinderHost> FinderHost::forSession() {
    // A GTK file manager in a Wayland session draws through Wayland unless told to use X11.
    if (DesktopSession::isWayland())
        return std::make_shared<AbsentFinderHost>(
            "the file manager draws its windows through Wayland, where X11 cannot see them");
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x11 = X11FinderHost::connect())
            return x11;
    }
    return std::make_shared<AbsentFinderHost>("there is no X11 display to see the file manager's windows on");
}

} // namespace veltrip
