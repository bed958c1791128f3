#pragma once

#include "VeltripCore/CompareSync/CompareSyncAction.h"

#include <string>
#include <string_view>

namespace veltrip::CompareSync {

// One item a sync copies from the source folder into the target folder.
struct CopyOp {
    std::string source;       // absolute path, trailing "/" removed
    std::string relativePath; // normalised with `normalizeRelativePath`
    Action action = Action::copyNew;

    CopyOp(std::string_view source, std::string_view relativePath, Action action);

    bool operator==(const CopyOp&) const = default;
};

} // namespace veltrip::CompareSync
