#include "VeltripDesktop/FinderHost.h"

#include "VeltripDesktop/AbsentFinderHost.h"
#include "VeltripDesktop/X11FinderHost.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace veltrip {

namespace {

// A GTK file manager in a Wayland session draws through Wayland unless told to use X11.
bool finderIsAWaylandClient() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* backend = std::getenv("GDK_BACKEND");
    return wayland != nullptr && *wayland != '\0' &&
           (backend == nullptr || std::strstr(backend, "x11") != backend);
}

} // namespace

std::shared_ptr<FinderHost> FinderHost::forSession() {
    if (finderIsAWaylandClient())
        return std::make_shared<AbsentFinderHost>(
            "the file manager draws its windows through Wayland, where X11 cannot see them");
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x11 = X11FinderHost::connect())
            return x11;
    }
    return std::make_shared<AbsentFinderHost>("there is no X11 display to see the file manager's windows on");
}

} // namespace veltrip
