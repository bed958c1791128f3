/*
 * Measures wall time on a steady clock, which changes to the system time do not move, and orders
 * and summarises repeated runs.
 */
#include "BenchSupport/Timing.h"

#include <algorithm>
#include <unistd.h>

namespace veltrip::bench {

double seconds(const std::function<void()>& work, Sync sync) {
    // Flushed before the clock starts, so the flush itself is not counted.
    if (sync == Sync::first)
        ::sync();
    const auto start = Clock::now();
    work();
    return secondsSince(start);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void alternate(int run, const std::function<void()>& first, const std::function<void()>& second) {
    if (run % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Three values give index 1, the middle; four give index 2, the upper of the two in the
    // middle.
    return values[values.size() / 2];
}

} // namespace veltrip::bench
