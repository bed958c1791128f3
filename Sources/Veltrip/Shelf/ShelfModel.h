#pragma once

#include "VeltripCore/Shelf/ShelfStatePolicy.h"

#include <string>
#include <vector>

namespace veltrip {

// The items staged on the Shelf, as the file jobs see them. The Shelf itself (its items, drop rules,
// selection and saved file) is not built yet: until then the Shelf is always empty, so a transfer
// from it has nothing to take and nothing to remove afterwards. Main thread only.
class ShelfModel {
public:
    // What a "Move Here" or "Copy Here" from the Shelf would transfer.
    ShelfStatePolicy::TransferPlan prepareTransferHere();
    // Takes the items with these paths off the Shelf; paths not on it are ignored.
    void remove(const std::vector<std::string>& paths);
};

} // namespace veltrip
