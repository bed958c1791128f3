#include "VeltripCore/Images/ImageSignature.h"

#include <array>

namespace veltrip::ImageSignature {

namespace {

using namespace std::string_view_literals;

// The brands of an ISO media file ("ftyp" box) that hold a still image.
constexpr std::array imageBrands{"heic"sv, "heix"sv, "hevc"sv, "hevx"sv, "heim"sv,
                                 "heis"sv, "mif1"sv, "msf1"sv, "avif"sv, "avis"sv};

} // namespace

bool beginsAsImage(std::string_view head) {
    constexpr std::array prefixes{
        "\xff\xd8\xff"sv,      // JPEG
        "\x89PNG\r\n\x1a\n"sv, // PNG
        "GIF87a"sv,
        "GIF89a"sv, // GIF
        "II*\0"sv,
        "MM\0*"sv,                    // TIFF
        "\xff\x0a"sv,                 // JPEG XL codestream
        "\0\0\0\x0cJXL \r\n\x87\n"sv, // JPEG XL container
    };
    for (const auto prefix : prefixes) {
        if (head.starts_with(prefix))
            return true;
    }
    if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP")
        return true;
    if (head.size() >= 12 && head.substr(4, 4) == "ftyp") {
        for (const auto brand : imageBrands) {
            if (head.substr(8, 4) == brand)
                return true;
        }
    }
    return false;
}

} // namespace veltrip::ImageSignature
