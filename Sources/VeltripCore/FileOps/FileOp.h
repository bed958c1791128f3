#pragma once

#include "VeltripCore/FileOps/ConflictResolution.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Planning of a move or copy into one folder: which target each source gets, which targets clash,
// and the numbered-name rule. Pure: existence arrives as a predicate the caller supplies.
namespace veltrip::FileOp {

struct PlannedOp {
    enum class Action { place, replace, skip };

    std::string source;      // exactly as the caller passed it
    std::string destination; // absolute target inside the destination folder
    Action action = Action::place;

    bool operator==(const PlannedOp&) const = default;
};

struct NameParts {
    std::string stem;
    std::string ext; // without the dot; empty when the name has none

    bool operator==(const NameParts&) const = default;
};

using NameExists = std::function<bool(const std::string& name)>;
using PathExists = std::function<bool(const std::string& path)>;
using ResolutionFor = std::function<ConflictResolution(const std::string& source)>;

// "archive.tar.gz" → ("archive.tar", "gz"); ".profile", "notes." and "README" have no extension.
NameParts splitName(std::string_view name);
// The longest name Linux takes, in bytes, and so most volumes.
inline constexpr std::size_t defaultNameMax = 255;

// "photo.jpg" with 2 → "photo 2.jpg". Where that would be longer than `nameMax` bytes, the stem is
// cut to fit, between two characters, and the number and extension are kept; an extension too long
// to keep is cut with the rest.
std::string numberedName(std::string_view name, long long number, std::size_t nameMax = defaultNameMax);
// The name when it is free, else its first free numbered variant from 2 on.
std::string uniqueName(const std::string& name, const NameExists& exists);
// The name's target in a folder: "/" + name for the root, else folder + "/" + name.
std::string target(std::string_view folder, std::string_view name);

bool isNoOpMove(std::string_view source, std::string_view destDir);
bool isMoveIntoSelf(std::string_view source, std::string_view destDir);

// The sources whose plain target exists, in source order (a source given twice is listed twice).
std::vector<std::string> conflicts(const std::vector<std::string>& sources, std::string_view destDir,
                                   const PathExists& exists);
// One planned operation per source, in source order; no two sources get the same destination.
// Numbered names fit in `nameMax` bytes, the destination volume's limit.
std::vector<PlannedOp> plan(const std::vector<std::string>& sources, std::string_view destDir,
                            const ResolutionFor& resolution, const PathExists& exists,
                            std::size_t nameMax = defaultNameMax);

} // namespace veltrip::FileOp
