#pragma once

#include <functional>
#include <string>
#include <vector>

namespace veltrip::testing {

// Reads the file manager's front window's selection as the keyboard shuttle does (with shortcuts of
// its own, so the app's stay untouched), again and again until it is `expected`, within the event
// ceiling; `beforeEachRead` runs before each read, `eachTurn` with each turn of the event loop.
bool readsSelection(const std::vector<std::string>& expected,
                    const std::function<void()>& beforeEachRead = {},
                    const std::function<void()>& eachTurn = {});

} // namespace veltrip::testing
