#pragma once

#include "VeltripCore/SmartSelect/SmartSelectRowState.h"
#include "VeltripCore/SmartSelect/SmartSelectSource.h"

namespace veltrip::SmartSelect {

// One item and what the matcher made of it.
struct Row {
    Source source;
    RowState state = RowState::filtered;

    bool operator==(const Row&) const = default;
};

} // namespace veltrip::SmartSelect
