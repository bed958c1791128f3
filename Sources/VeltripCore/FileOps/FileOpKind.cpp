/*
 * Turns a job kind into its word and back; the match is exact, so "Move" or an empty text gives
 * none.
 */
#include "VeltripCore/FileOps/FileOpKind.h"

namespace veltrip {

std::string_view toString(FileOpKind kind) {
    return kind == FileOpKind::move ? "move" : "copy";
}

template <> std::optional<FileOpKind> fromString<FileOpKind>(std::string_view text) {
    if (text == "move")
        return FileOpKind::move;
    if (text == "copy")
        return FileOpKind::copy;
    return std::nullopt;
}

} // namespace veltrip
