#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace veltrip::bench {

using Clock = std::chrono::steady_clock;

// Whether the disk is flushed before the clock starts, so that neither side pays for the writes of
// the one before it.
enum class Sync { none, first };

double seconds(const std::function<void()>& work, Sync sync = Sync::none);
double secondsSince(Clock::time_point start);
double millisecondsSince(Clock::time_point start);
// Runs both sides of one run, `first` first on even runs and last on odd ones, so that neither side
// always finds the caches and the disk as the other left them.
void alternate(int run, const std::function<void()>& first, const std::function<void()>& second);
// The middle value (the upper one of an even count); `values` is not empty.
double median(std::vector<double> values);

} // namespace veltrip::bench
