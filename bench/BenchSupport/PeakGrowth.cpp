/*
 * Compares readings of the process's memory: one on construction, one after the first round and
 * one when printing. The peak is reset only on construction, so the last reading covers the first
 * round as well as the later ones.
 */
#include "BenchSupport/PeakGrowth.h"
#include "BenchSupport/AboveMark.h"

#include <fmt/format.h>

namespace veltrip::bench {

PeakGrowth::PeakGrowth() : before_(ResidentMemory::read()) {
    ResidentMemory::resetPeak();
}

void PeakGrowth::firstRoundDone() {
    first_ = ResidentMemory::read();
}

void PeakGrowth::print(std::string_view round, std::string_view item, double items, int goalBytes,
                       int labelWidth) const {
    const ResidentMemory last = ResidentMemory::read();
    auto line = [&](std::string_view which, const ResidentMemory& memory) {
        // With 100 MB resident before, a peak of 150 MB and 100,000 items, the growth is 50 MB or
        // 500 bytes per item, which still meets a goal of 500.
        const double growth = double(memory.peak - before_.now);
        fmt::print("{:<{}} {:>8.1f} MB ({:.0f} bytes per {}, goal <= {}){}\n",
                   fmt::format("{} {}: peak growth", which, round), labelWidth, growth / 1e6, growth / items,
                   item, goalBytes, aboveMark(growth / items, goalBytes));
    };
    line("first", first_);
    line("every", last);
    fmt::print("{:<{}} {:>8.1f} MB, {:.1f} MB before, {:.1f} MB after\n\n", "process peak resident",
               labelWidth, double(last.peak) / 1e6, double(before_.now) / 1e6, double(last.now) / 1e6);
}

} // namespace veltrip::bench
