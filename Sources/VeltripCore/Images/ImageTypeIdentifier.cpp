/*
 * Asks the caller's predicate about each output format in list order and takes the first match, so
 * a type matching several gets the earliest; "image/webp", matching none, keeps its own name.
 */
#include "VeltripCore/Images/ImageTypeIdentifier.h"

#include "VeltripCore/Images/ImageToolsFormat.h"

namespace veltrip::ImageTypeIdentifier {

std::string forMimeType(std::string_view mimeName, const ConformsTo& conformsTo) {
    for (auto format : ImageTools::allFormats) {
        if (conformsTo(ImageTools::mimeName(format)))
            return std::string(ImageTools::utTypeIdentifier(format));
    }
    if (conformsTo("image/gif"))
        return std::string(gif);
    return std::string(mimeName);
}

} // namespace veltrip::ImageTypeIdentifier
