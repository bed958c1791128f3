#pragma once

#include "VeltripCore/Rename/BatchRenameTransform.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace veltrip::BatchRename {

// What the Batch Rename panel's form holds. It keeps the fields of every mode, so switching modes
// (or applying a preset) never loses what the user typed in another.
struct Fields {
    // The raw value is the index of the mode's segment in the panel.
    enum class Kind : int {
        name = 0,
        findReplace = 1,
        prefixSuffix = 2,
        numbering = 3,
        extensionCase = 4,
        dateToken = 5,
        cleanupWhitespace = 6,
    };
    static constexpr std::array<Kind, 7> allKinds = {
        Kind::name,          Kind::findReplace, Kind::prefixSuffix,     Kind::numbering,
        Kind::extensionCase, Kind::dateToken,   Kind::cleanupWhitespace};
    static std::optional<Kind> kindFromRawValue(std::int64_t rawValue);

    Kind kind = Kind::name;
    std::string name;
    std::string find;
    std::string replacement;
    std::string prefix;
    std::string suffix;
    std::int64_t numberStart = 0;
    std::int64_t numberPadding = 0;
    std::string separator;
    bool numberReplacesName = false;
    ExtensionCase extensionCase = ExtensionCase::lower;
    std::string dateSeparator;

    // The transform the form describes; nothing is trimmed or bounded here.
    Transform transform() const;
    // A copy showing `transform`: its mode and parameters replace those fields, all others stay.
    Fields applying(const Transform& transform) const;

    bool operator==(const Fields&) const = default;
};

} // namespace veltrip::BatchRename
