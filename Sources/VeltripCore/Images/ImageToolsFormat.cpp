/*
 * Keeps everything known about each output format in one table, `facts`, from which the small
 * accessors and `toString` read a single column. `fromString` searches by that same raw text, so
 * the two directions cannot drift apart. The returned views point at string literals and stay
 * valid after the temporary row is gone.
 */
#include "VeltripCore/Images/ImageToolsFormat.h"

namespace veltrip {

namespace {

using ImageTools::Format;

struct FormatFacts {
    std::string_view raw;
    std::string_view fileExtension;
    std::string_view utTypeIdentifier;
    std::string_view mimeName;
    bool isLossy;
    std::string_view displayName;
};

// Rows are filled by position, so their values must follow the field order of `FormatFacts`.
FormatFacts facts(Format format) {
    switch (format) {
    case Format::jpeg:
        return {"jpeg", "jpg", "public.jpeg", "image/jpeg", true, "JPEG"};
    case Format::png:
        return {"png", "png", "public.png", "image/png", false, "PNG"};
    case Format::heic:
        return {"heic", "heic", "public.heic", "image/heif", true, "HEIC"};
    case Format::tiff:
        return {"tiff", "tiff", "public.tiff", "image/tiff", false, "TIFF"};
    }
    // A value outside the enum is treated as JPEG; the call recurses once, since JPEG has its own
    // case.
    return facts(Format::jpeg);
}

} // namespace

namespace ImageTools {

std::string_view fileExtension(Format format) {
    return facts(format).fileExtension;
}

std::string_view utTypeIdentifier(Format format) {
    return facts(format).utTypeIdentifier;
}

std::string_view mimeName(Format format) {
    return facts(format).mimeName;
}

bool isLossy(Format format) {
    return facts(format).isLossy;
}

std::string_view displayName(Format format) {
    return facts(format).displayName;
}

} // namespace ImageTools

std::string_view toString(ImageTools::Format format) {
    return facts(format).raw;
}

template <> std::optional<ImageTools::Format> fromString<ImageTools::Format>(std::string_view text) {
    // A format missing from `allFormats` would never be found here, even with a row in the table.
    // The match is exact: "jpg" or "JPEG" gives none.
    for (auto format : ImageTools::allFormats) {
        if (toString(format) == text)
            return format;
    }
    return std::nullopt;
}

} // namespace veltrip
