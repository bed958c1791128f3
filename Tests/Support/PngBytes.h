#pragma once

#include <string>

namespace veltrip::testing {

// A PNG of a few dozen bytes whose header claims `width` × `height` RGB pixels: the shape of a
// decompression bomb. Its pixel data is cut short, so nothing may decode it in full.
std::string claimedPng(int width, int height);

} // namespace veltrip::testing
