/*
 * Normalises the relative path as a row is built; both entries, the state and the action are taken
 * as given.
 */
#include "VeltripCore/CompareSync/CompareSyncRow.h"

#include "VeltripCore/CompareSync/CompareSync.h"

namespace veltrip::CompareSync {

Row::Row(std::string_view relativePath, std::optional<Entry> source, std::optional<Entry> target,
         RowState state, Action action)
    : relativePath(normalizeRelativePath(relativePath)), source(std::move(source)), target(std::move(target)),
      state(state), action(action) {}

} // namespace veltrip::CompareSync
