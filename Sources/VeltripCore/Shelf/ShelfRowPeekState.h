#pragma once

#include "VeltripCore/Shelf/FolderPeek.h"

namespace veltrip {

// What a Shelf row's cell draws below itself.
struct ShelfRowPeekState {
    // `collapsed`: not expanded, or the item is missing; `loading`: expanded, no listing yet.
    enum class Kind { collapsed, loading, loaded };
    Kind kind = Kind::collapsed;
    FolderPeek::Result result; // the listing when loaded

    static ShelfRowPeekState collapsed() { return {}; }
    static ShelfRowPeekState loading() { return {Kind::loading, {}}; }
    static ShelfRowPeekState loaded(FolderPeek::Result result) { return {Kind::loaded, std::move(result)}; }

    bool operator==(const ShelfRowPeekState&) const = default;
};

} // namespace veltrip
