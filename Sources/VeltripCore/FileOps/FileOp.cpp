/*
 * Works out where copied or moved items should land, without carrying anything out. Names are
 * split, numbered and joined as text, while questions about what exists go through callbacks. The
 * central step is plan, which walks the sources in order and remembers the destinations it has
 * handed out, because the disk does not show them yet. The order of the sources therefore decides
 * who gets the plain name.
 */
#include "VeltripCore/FileOps/FileOp.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <set>
#include <unordered_set>

namespace veltrip::FileOp {

// Splits at the last dot, so "a.tar.gz" gives "a.tar" and "gz". A leading dot (".profile") or a
// final one ("notes.") does not start an extension, and the whole name becomes the stem.
NameParts splitName(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return {std::string(name), ""};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

// Puts the number before the extension: "photo.jpg" with 2 becomes "photo 2.jpg". Only the stem is
// shortened to meet nameMax.
std::string numberedName(std::string_view name, long long number, std::size_t nameMax) {
    NameParts parts = splitName(name);
    std::string tail = " " + std::to_string(number);
    if (!parts.ext.empty())
        tail += "." + parts.ext;
    // The stem keeps at least one character, else the extension goes with it.
    if (tail.size() >= nameMax && !parts.ext.empty()) {
        // With nameMax 5, "a.jpg" and 2, the tail " 2.jpg" alone takes 6. The full name then acts
        // as the stem and the tail shrinks to " 2", leaving room for 3.
        parts.stem = std::string(name);
        tail = " " + std::to_string(number);
    }
    // For "holiday.jpg", 2 and nameMax 10, the tail takes 6 and leaves 4 for the stem. The
    // comparison keeps the unsigned difference from wrapping when the tail is longer than the
    // limit.
    const std::size_t room = nameMax > tail.size() ? nameMax - tail.size() : 0;
    return std::string(Text::prefixFitting(parts.stem, room)) + tail;
}

std::string uniqueName(const std::string& name, const NameExists& exists) {
    if (!exists(name))
        return name;
    // Numbering starts at 2, the unnumbered item counting as the first, and goes on until a name
    // is free.
    for (long long number = 2;; ++number) {
        std::string candidate = numberedName(name, number);
        if (!exists(candidate))
            return candidate;
    }
}

std::string target(std::string_view folder, std::string_view name) {
    std::string path = ReferenceFormat::stripTrailingSlashes(folder);
    // The root already ends in a slash; adding another would give "//name".
    if (path != "/")
        path += '/';
    path.append(name);
    return path;
}

bool isNoOpMove(std::string_view source, std::string_view destDir) {
    return ReferenceFormat::parent(source) == ReferenceFormat::stripTrailingSlashes(destDir);
}

bool isMoveIntoSelf(std::string_view source, std::string_view destDir) {
    std::string item = ReferenceFormat::stripTrailingSlashes(source);
    std::string folder = ReferenceFormat::stripTrailingSlashes(destDir);
    // The root needs its own test: the comparison below expects a slash right after the item's
    // text, and "/usr" has a "u" there.
    if (item == folder || item == "/")
        return true;
    // The slash test keeps siblings apart: "/a/bc" begins with "/a/b" but is not inside it,
    // whereas "/a/b/c" is.
    return folder.size() > item.size() && folder.compare(0, item.size(), item) == 0 &&
           folder[item.size()] == '/';
}

std::vector<std::string> conflicts(const std::vector<std::string>& sources, std::string_view destDir,
                                   const PathExists& exists) {
    std::vector<std::string> out;
    for (const auto& source : sources) {
        if (exists(target(destDir, ReferenceFormat::name(source))))
            out.push_back(source);
    }
    return out;
}

std::vector<PlannedOp> plan(const std::vector<std::string>& sources, std::string_view destDir,
                            const ResolutionFor& resolution, const PathExists& exists, std::size_t nameMax) {
    // Destinations given to earlier sources of this plan. Two sources named "a.txt" from different
    // folders would otherwise both be sent to the same place.
    std::unordered_set<std::string> claimed;
    claimed.reserve(sources.size());
    auto freeNumberedTarget = [&](const std::string& name) {
        auto isFree = [&](const std::string& path) { return !exists(path) && !claimed.contains(path); };
        std::string plain = target(destDir, name);
        if (isFree(plain))
            return plain;
        // Both the disk and the claims are asked for each number, so with "a.txt" on disk and "a
        // 2.txt" claimed the answer is "a 3.txt".
        for (long long number = 2;; ++number) {
            std::string candidate = target(destDir, numberedName(name, number, nameMax));
            if (isFree(candidate))
                return candidate;
        }
    };

    std::vector<PlannedOp> out;
    out.reserve(sources.size());
    for (const auto& source : sources) {
        std::string name = ReferenceFormat::name(source);
        std::string plain = target(destDir, name);
        PlannedOp op{source, plain, PlannedOp::Action::place};
        // Tested before the disk, so a name clash within the batch is numbered without asking for
        // a resolution, and a replace cannot overwrite an item placed earlier in the same plan.
        if (claimed.contains(plain)) {
            op.destination = freeNumberedTarget(name);
        } else if (exists(plain)) {
            switch (resolution(source)) {
            case ConflictResolution::keepBoth:
                op.destination = freeNumberedTarget(name);
                break;
            case ConflictResolution::replace:
                op.action = PlannedOp::Action::replace;
                break;
            case ConflictResolution::skip:
                op.action = PlannedOp::Action::skip;
                break;
            }
        }
        // A skipped item puts nothing at its destination, so it must not reserve the name. It
        // still stays in the result, which keeps one entry per source in the given order.
        if (op.action != PlannedOp::Action::skip)
            claimed.insert(op.destination);
        out.push_back(std::move(op));
    }
    return out;
}

} // namespace veltrip::FileOp
