#pragma once

#include "BenchSupport/ResidentMemory.h"

#include <string_view>

namespace veltrip::bench {

// The peak resident memory of one piece of work done again and again in the benchmark's process: the
// growth over what was resident before the first round, for that round (nothing of an earlier one to
// replace) and for every round after it (each holds what the last one left while it makes its own).
class PeakGrowth {
public:
    // Reads what is resident before the first round and starts the kernel's peak from there.
    PeakGrowth();

    // To be called when the first round is done.
    void firstRoundDone();

    // Prints the growth of the first round and of every round since, per item against the goal in
    // bytes, and the process's peak; labels like "first refresh: peak growth", `labelWidth` wide.
    void print(std::string_view round, std::string_view item, double items, int goalBytes,
               int labelWidth) const;

private:
    ResidentMemory before_;
    ResidentMemory first_;
};

} // namespace veltrip::bench
