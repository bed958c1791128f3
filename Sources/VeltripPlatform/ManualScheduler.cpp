/*
 * Keeps work in a map ordered by due time and then by sequence number, so the map's first entry is
 * what runs next.
 */
#include "VeltripPlatform/ManualScheduler.h"

namespace veltrip {

void ManualScheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
    if (delay < std::chrono::milliseconds(0))
        delay = std::chrono::milliseconds(0);
    pending_.emplace(std::make_pair(now_ + delay, sequence_++), std::move(work));
}

void ManualScheduler::advance(std::chrono::milliseconds step) {
    const auto end = now_ + step;
    while (!pending_.empty() && pending_.begin()->first.first <= end) {
        auto next = pending_.begin();
        now_ = next->first.first;
        auto work = std::move(next->second);
        // Erased before it runs, because the work may call after and change the map.
        pending_.erase(next);
        work();
    }
    now_ = end;
}

} // namespace veltrip
