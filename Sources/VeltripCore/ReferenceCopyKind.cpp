/*
 * Converts between a copy kind and its text in both directions, with `fromString` searching
 * through `toString` so each name is written once. Matching is exact, and unknown or empty text
 * gives none.
 */
#include "VeltripCore/ReferenceCopyKind.h"

namespace veltrip {

std::string_view toString(ReferenceCopyKind kind) {
    switch (kind) {
    case ReferenceCopyKind::path:
        return "path";
    case ReferenceCopyKind::name:
        return "name";
    case ReferenceCopyKind::parent:
        return "parent";
    case ReferenceCopyKind::markdown:
        return "markdown";
    case ReferenceCopyKind::shell:
        return "shell";
    case ReferenceCopyKind::info:
        return "info";
    }
    // Only a value outside the enum gets here, and it reads as "path".
    return "path";
}

template <> std::optional<ReferenceCopyKind> fromString<ReferenceCopyKind>(std::string_view text) {
    for (auto kind : ReferenceCopyKinds::allCases) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

} // namespace veltrip
