#pragma once

#include <string>

namespace veltrip::bench {

// The machine's load as the kernel counts it now, "load 1.52 1.20 0.90 of 8 CPUs": printed beside
// a figure, it says whether the figure was measured on a quiet machine or among other work.
std::string machineLoad();

} // namespace veltrip::bench
