/*
 * Cleans the paths of a snapshot item as it is built: "/docs/" becomes "docs" and "/A/docs/"
 * becomes "/A/docs". Fields assigned later do not pass through this step.
 */
#include "VeltripCore/CompareSync/CompareSyncEntry.h"

#include "VeltripCore/CompareSync/CompareSync.h"
#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::CompareSync {

Entry::Entry(std::string_view relativePath, std::string_view fullPath, EntryKind kind,
             std::optional<std::int64_t> byteSize, std::optional<Date> modifiedAt)
    : relativePath(normalizeRelativePath(relativePath)),
      fullPath(ReferenceFormat::stripTrailingSlashes(fullPath)), kind(kind), byteSize(byteSize),
      modifiedAt(modifiedAt) {}

} // namespace veltrip::CompareSync
