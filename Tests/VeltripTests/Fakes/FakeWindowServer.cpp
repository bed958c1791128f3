/*
 * Answers from one map of per-window flags that the test and the setters share, counting the three
 * reads but not the writes. operator[] adds a missing window with its defaults, so an unlisted one
 * reads as on screen.
 */
#include "Fakes/FakeWindowServer.h"

namespace veltrip::testing {

bool FakeWindowServer::isOnScreen(std::uint32_t window) {
    ++queries;
    return windows[window].onScreen;
}

bool FakeWindowServer::isOnAnySpace(std::uint32_t window) {
    ++queries;
    return windows[window].onAnySpace;
}

bool FakeWindowServer::joinsAllSpaces(std::uint32_t window) {
    ++queries;
    return windows[window].joinsAllSpaces;
}

void FakeWindowServer::setJoinsAllSpaces(std::uint32_t window, bool joins) {
    windows[window].joinsAllSpaces = joins;
    joinChanges.emplace_back(window, joins);
}

void FakeWindowServer::setKeepsAbove(std::uint32_t window, bool above) {
    windows[window].keepsAbove = above;
}

} // namespace veltrip::testing
