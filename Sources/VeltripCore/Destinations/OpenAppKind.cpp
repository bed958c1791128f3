/*
 * Converts open-in kinds to and from numbers and texts, and holds the bundle identifiers tied to
 * them.
 */
#include "VeltripCore/Destinations/OpenAppKind.h"

namespace veltrip {

namespace OpenAppKinds {

// The range is tested on the full long long before the cast, so 3, -1 or a very large number can't
// turn into a kind. The upper bound has to follow the enum when a kind is added.
std::optional<OpenAppKind> fromNumber(long long number) {
    if (number < 0 || number > 2)
        return std::nullopt;
    return static_cast<OpenAppKind>(number);
}

int number(OpenAppKind kind) {
    return static_cast<int>(kind);
}

std::optional<std::string_view> fixedBundleID(OpenAppKind kind) {
    switch (kind) {
    case OpenAppKind::terminal:
        return "com.apple.Terminal";
    case OpenAppKind::iterm:
        return "com.googlecode.iterm2";
    case OpenAppKind::editor:
        return std::nullopt;
    }
    return std::nullopt;
}

// The order is the order of preference when an editor is looked for. An identifier added here also
// needs a row in the launcher's editorTable; without one it yields no programs and is passed over.
const std::vector<std::string_view>& editorCandidateBundleIDs() {
    static const std::vector<std::string_view> candidates = {
        "com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92", "com.sublimetext.4", "dev.zed.Zed",
        "com.barebones.bbedit"};
    return candidates;
}

} // namespace OpenAppKinds

std::string_view toString(OpenAppKind kind) {
    switch (kind) {
    case OpenAppKind::terminal:
        return "terminal";
    case OpenAppKind::iterm:
        return "iterm";
    case OpenAppKind::editor:
        return "editor";
    }
    return "terminal";
}

// Compares against toString for each kind, so the texts are written down only once.
template <> std::optional<OpenAppKind> fromString<OpenAppKind>(std::string_view text) {
    for (OpenAppKind kind : OpenAppKinds::allCases) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

} // namespace veltrip
