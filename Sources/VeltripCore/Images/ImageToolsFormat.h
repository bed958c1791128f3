#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip::ImageTools {

// The formats a conversion can write.
enum class Format { jpeg, png, heic, tiff };

// In the order the format pop-up offers them.
inline constexpr std::array<Format, 4> allFormats{Format::jpeg, Format::png, Format::heic, Format::tiff};

// "jpg", "png", "heic", "tiff"
std::string_view fileExtension(Format format);
// "public.jpeg", "public.png", "public.heic", "public.tiff"
std::string_view utTypeIdentifier(Format format);
// The shared MIME database's name for the format: what a file is tested against to count as one.
std::string_view mimeName(Format format);
// JPEG and HEIC: the quality setting matters for them.
bool isLossy(Format format);
// "JPEG", "PNG", "HEIC", "TIFF"
std::string_view displayName(Format format);

} // namespace veltrip::ImageTools

namespace veltrip {

// "jpeg", "png", "heic", "tiff"
std::string_view toString(ImageTools::Format format);
template <> std::optional<ImageTools::Format> fromString<ImageTools::Format>(std::string_view text);

} // namespace veltrip
