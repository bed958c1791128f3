#pragma once

#include <optional>
#include <string>

// When a photo was taken, as its metadata writes it ("2024:03:15 10:20:30").
namespace veltrip::ExifCaptureDate {

// The first of the picture's original, digitised and modified date-times that it carries. JPEG
// files are read with libexif, other images (PNG, WebP, TIFF, HEIF, GIF) by a header read of
// libvips; a file of any other kind, a folder or an unreadable file has none. Any thread.
std::optional<std::string> read(const std::string& path);

} // namespace veltrip::ExifCaptureDate
