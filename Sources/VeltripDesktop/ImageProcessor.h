#pragma once

#include "VeltripCore/Images/ImageToolsExecutionReport.h"
#include "VeltripCore/Images/ImageToolsPlan.h"
#include "VeltripCore/Images/ImageTypeIdentifier.h"

#include <string_view>

// Turns one planned image operation into one new file, through libvips: decoded with shrink-on-load,
// scaled so that the longest edge fits (never enlarged), turned upright, written in the target type
// under a hidden temporary name in the destination's folder and moved into place without replacing
// anything. Only the first page or frame is kept, except that an animated GIF written as GIF keeps
// every frame, its delays and its loop count. The colour profile stays; EXIF, GPS, XMP, IPTC and the
// orientation do not.
namespace veltrip::ImageProcessor {

inline constexpr std::string_view gifUTI = ImageTypeIdentifier::gif;
// The hidden name an output is written under (TemporaryNames) until it is complete.
inline constexpr std::string_view temporaryPrefix = ImageTools::temporaryPrefix;

// Blocking, any thread. Every failure is a report with one of the fixed texts or the reason the move
// failed; the temporary file is gone on every way out, and the source and anything already at the
// destination stay untouched.
ImageToolsExecutionReport process(const ImageTools::PlannedOp& operation);

// The encoder quality for a quality setting: clamped to 1…100, as a fraction (85 → 0.85).
double compressionQuality(int quality);

} // namespace veltrip::ImageProcessor
