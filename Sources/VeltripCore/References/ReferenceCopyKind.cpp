/*
 * Ties each copy kind to its word and to the formatter that builds its text. Parsing has no table
 * of its own: it runs toString over allCases, so a kind left out of that list could be written but
 * not read back.
 */
#include "VeltripCore/References/ReferenceCopyKind.h"

#include "VeltripCore/References/ReferenceFormat.h"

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
    // Reached only by a value that is no enumerator, such as one made by a cast; text falls back
    // to paths in the same way.
    return "path";
}

template <> std::optional<ReferenceCopyKind> fromString<ReferenceCopyKind>(std::string_view text) {
    for (auto kind : ReferenceCopyKinds::allCases) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

std::string text(ReferenceCopyKind kind, const std::vector<std::string>& paths,
                 const FileInfoProvider& info) {
    switch (kind) {
    case ReferenceCopyKind::path:
        return ReferenceFormat::paths(paths);
    case ReferenceCopyKind::name:
        return ReferenceFormat::names(paths);
    case ReferenceCopyKind::parent:
        return ReferenceFormat::parents(paths);
    case ReferenceCopyKind::markdown:
        return ReferenceFormat::markdown(paths);
    case ReferenceCopyKind::shell:
        return ReferenceFormat::shellQuoted(paths);
    case ReferenceCopyKind::info:
        // Calling an empty std::function throws, so no provider gives an empty text.
        return info ? ReferenceFormat::info(info(paths)) : std::string();
    }
    return ReferenceFormat::paths(paths);
}

} // namespace veltrip
