/*
 * Counts the items that are not optional and whose state is anything but `ready`, so `review` and
 * `unavailable` count as well.
 */
#include "VeltripCore/SetupHealth/SetupHealthSnapshot.h"

#include <algorithm>

namespace veltrip {

int SetupHealthSnapshot::attentionCount() const {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const SetupHealthItem& item) {
        return !item.isOptional && item.state != SetupHealthState::ready;
    }));
}

} // namespace veltrip
