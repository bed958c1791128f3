/*
 * Maps the kinds of snapshot items to texts and back, with the texts themselves kept only in
 * toString.
 */
#include "VeltripCore/CompareSync/CompareSyncEntryKind.h"

namespace veltrip::CompareSync {

std::string_view toString(EntryKind kind) {
    switch (kind) {
    case EntryKind::file:
        return "file";
    case EntryKind::folder:
        return "folder";
    case EntryKind::other:
        return "other";
    }
    return "other";
}

} // namespace veltrip::CompareSync

namespace veltrip {

template <> std::optional<CompareSync::EntryKind> fromString<CompareSync::EntryKind>(std::string_view text) {
    // A new kind must join this list as well as the switch above, or its text would not read back.
    for (auto kind :
         {CompareSync::EntryKind::file, CompareSync::EntryKind::folder, CompareSync::EntryKind::other}) {
        if (CompareSync::toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

} // namespace veltrip
