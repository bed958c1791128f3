/*
 * Answers from the environment as it is at each call; a variable that is set but empty counts as
 * unset.
 */
#include "VeltripDesktop/DesktopSession.h"

#include <cstdlib>
#include <cstring>

namespace veltrip::DesktopSession {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

bool isWayland() {
    const char* backend = std::getenv("GDK_BACKEND");
    // strstr returns the start of the text only when "x11" comes first, so "x11,wayland" means X11
    // while "wayland,x11" does not.
    return isSet("WAYLAND_DISPLAY") && (backend == nullptr || std::strstr(backend, "x11") != backend);
}

bool hasDisplay() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

std::string chooseQtPlatform() {
    if (isSet("QT_QPA_PLATFORM") || !isSet("DISPLAY"))
        return {};
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return "xcb";
}

} // namespace veltrip::DesktopSession
