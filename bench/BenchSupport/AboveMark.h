#pragma once

#include <string_view>

namespace veltrip::bench {

// What follows a printed value and its goal: "  ABOVE" when the value is over the goal, so that a
// miss stands out the same way in every benchmark's output, and nothing when it is met.
std::string_view aboveMark(double value, double goal);

} // namespace veltrip::bench
