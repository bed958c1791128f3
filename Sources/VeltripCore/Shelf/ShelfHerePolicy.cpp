/*
 * Works out whether the front folder can receive a Shelf transfer: destination yields a checked
 * folder with a label, or nothing, and canTransfer combines that with the item count. Folder
 * checks and display names come from the caller's functions.
 */
#include "VeltripCore/Shelf/ShelfHerePolicy.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::ShelfHerePolicy {

std::optional<Destination> destination(bool finderIsActive, const std::optional<std::string>& path,
                                       const std::function<std::string(const std::string&)>& displayName,
                                       const std::function<bool(const std::string&)>& isDirectory) {
    if (!finderIsActive || !path)
        return std::nullopt;
    const std::string folder = ReferenceFormat::stripTrailingSlashes(*path);
    // The empty test comes first, so isDirectory is never asked about an empty path.
    if (folder.empty() || !isDirectory(folder))
        return std::nullopt;
    std::string name = Text::trimmed(displayName(folder));
    if (name.empty())
        name = ReferenceFormat::name(folder);
    return Destination(folder, name);
}

bool canTransfer(long long itemCount, const std::optional<Destination>& destination) {
    return itemCount > 0 && destination.has_value();
}

} // namespace veltrip::ShelfHerePolicy
