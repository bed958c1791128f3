/*
 * Strips trailing slashes from both paths while building a copy operation, so "/A/x/" and "/A/x"
 * give the same source.
 */
#include "VeltripCore/CompareSync/CompareSyncCopyOp.h"

#include "VeltripCore/CompareSync/CompareSync.h"
#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::CompareSync {

CopyOp::CopyOp(std::string_view source, std::string_view relativePath, Action action)
    : source(ReferenceFormat::stripTrailingSlashes(source)),
      relativePath(normalizeRelativePath(relativePath)), action(action) {}

} // namespace veltrip::CompareSync
