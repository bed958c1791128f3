#pragma once

#include "VeltripCore/Images/PixelSize.h"

#include <cstdint>

// How many pixels an image may have. A file of a few hundred kilobytes can describe an image of
// billions of pixels, and decoding costs memory and time by the pixel, not by the byte.
namespace veltrip::ImagePixelBound {

// Images with more pixels than this (every frame of an animation counted) are not decoded at all.
inline constexpr std::uint64_t maximumSourcePixels = 500'000'000;
// The most pixels an image copied to the clipboard has: a square of the resize tool's largest size.
inline constexpr std::uint64_t maximumClipboardPixels = 4096ull * 4096ull;

// Whether an image of that size, with that many frames, may be decoded. An empty one may not.
bool allowsDecoding(PixelSize size, int frames = 1);

// The size an upright image is copied at: its own while it has no more pixels than the clipboard
// takes, else scaled down evenly until it fits, never below one pixel a side.
PixelSize clipboardSize(PixelSize upright);

} // namespace veltrip::ImagePixelBound
