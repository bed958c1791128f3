#pragma once

#include <functional>
#include <string>
#include <string_view>

// The type identifiers the image tools plan and write with: the output formats' own, GIF's, and
// for any other image the shared MIME database's name of its type.
namespace veltrip::ImageTypeIdentifier {

inline constexpr std::string_view gif = "com.compuserve.gif";

// Whether the file's type is, or inherits from, the named MIME type.
using ConformsTo = std::function<bool(std::string_view mimeName)>;

// The identifier of the first output format (JPEG, PNG, HEIC, TIFF) the type conforms to, else
// GIF's when it conforms to GIF, else the MIME name itself. A subtype of JPEG thus counts as JPEG,
// and converting it to JPEG changes nothing.
std::string forMimeType(std::string_view mimeName, const ConformsTo& conformsTo);

} // namespace veltrip::ImageTypeIdentifier
