#include "VeltripDesktop/WindowServer.h"

#include "VeltripDesktop/X11WindowServer.h"

#include <QGuiApplication>

namespace veltrip {

namespace {

class DesktoplessWindowServer final : public WindowServer {
public:
    bool isOnScreen(std::uint32_t) override { return true; }
    // Ids are ignored, so even 0 or a closed window counts as present.
    bool isOnAnySpace(std::uint32_t) override { return true; }
    bool joinsAllSpaces(std::uint32_t) override { return false; }
    void setJoinsAllSpaces(std::uint32_t, bool) override {}
    void setKeepsAbove(std::uint32_t, bool) override {}
    void setStaysAbove(std::uint32_t, std::uint32_t) override {}
};

} // namespace

std::unique_ptr<WindowServer> WindowServer::forSession() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x11 = X11WindowServer::connect())
            return x11;
    }
    return std::make_unique<DesktoplessWindowServer>();
}

} // namespace veltrip
