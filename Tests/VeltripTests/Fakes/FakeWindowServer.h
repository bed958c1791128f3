#pragma once

#include "VeltripDesktop/WindowServer.h"

#include <map>
#include <utility>
#include <vector>

namespace veltrip::testing {

// A window server whose answers the test sets per window; it records every change asked of it.
class FakeWindowServer final : public WindowServer {
public:
    struct Window {
        bool onScreen = true;
        bool onAnySpace = true;
        bool joinsAllSpaces = false;
        bool keepsAbove = false;
        std::uint32_t staysAbove = 0;
    };

    bool isOnScreen(std::uint32_t window) override;
    bool isOnAnySpace(std::uint32_t window) override;
    bool joinsAllSpaces(std::uint32_t window) override;
    void setJoinsAllSpaces(std::uint32_t window, bool joins) override;
    void setKeepsAbove(std::uint32_t window, bool above) override;
    void setStaysAbove(std::uint32_t window, std::uint32_t other) override {
        windows[window].staysAbove = other;
    }

    std::map<std::uint32_t, Window> windows;
    // (window, joins) per call, in order.
    std::vector<std::pair<std::uint32_t, bool>> joinChanges;
    int queries = 0;
};

} // namespace veltrip::testing
