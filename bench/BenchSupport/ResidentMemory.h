#pragma once

#include <cstdint>

namespace veltrip::bench {

// The benchmark's memory as the kernel counts it, in bytes: what is resident now, and the most that was
// resident since the process started or since `resetPeak` (the whole process: the app's work runs
// inside it).
struct ResidentMemory {
    std::int64_t now = 0;
    std::int64_t peak = 0;

    static ResidentMemory read();
    // Starts the peak again from what is resident now, so that the next peak belongs to the work
    // measured after this call; fails the benchmark when the kernel does not allow it.
    static void resetPeak();
};

} // namespace veltrip::bench
