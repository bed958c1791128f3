/*
 * Checks two limits on image size: how many pixels may be decoded, counted over all frames, and
 * how far an image is shrunk for the clipboard. The first is a yes or no answer, tested on both
 * sides of its limit. The second returns a new size, tested by properties that hold for any shape
 * and then by two exact results.
 */
#include "VeltripCore/Images/ImagePixelBound.h"

#include <gtest/gtest.h>

#include <tuple>

namespace veltrip {
namespace {

using ImagePixelBound::maximumClipboardPixels;
using ImagePixelBound::maximumSourcePixels;

// Each side is widened before multiplying, so the product is not worked out in a narrower type
// where it could overflow.
std::uint64_t pixels(PixelSize size) {
    return std::uint64_t(size.width) * std::uint64_t(size.height);
}

TEST(ImagePixelBound, DecodingStopsAtTheStatedPixelCount) {
    // 25000 x 20000 is exactly 500,000,000 and passes; one more row makes 500,025,000 and fails.
    // Sides of 2147483647 would overflow a 32-bit product, and a side or frame count below one is
    // refused.
    const std::tuple<PixelSize, int, bool> cases[] = {
        {{20000, 20000}, 1, true},
        {{25000, 20000}, 1, true},
        {{25000, 20001}, 1, false},
        {{100000, 100000}, 1, false},
        {{2147483647, 2147483647}, 1, false},
        // Every frame of an animation is decoded.
        {{1000, 1000}, 500, true},
        {{1000, 1000}, 501, false},
        {{0, 10}, 1, false},
        {{10, -1}, 1, false},
        {{10, 10}, 0, false},
    };
    for (const auto& [size, frames, allowed] : cases)
        EXPECT_EQ(ImagePixelBound::allowsDecoding(size, frames), allowed)
            << size.width << " x " << size.height << " x " << frames;
    EXPECT_EQ(maximumSourcePixels, 500'000'000u);
}

TEST(ImagePixelBound, ClipboardSizeKeepsSmallImagesAndShrinksLargeOnesEvenly) {
    // 6000 x 2796 is 16,776,000 pixels, just under the 16,777,216 of 4096 x 4096, so a long side
    // alone does not cause shrinking.
    const std::pair<PixelSize, PixelSize> unchanged[] = {
        {{4096, 4096}, {4096, 4096}}, {{6000, 2796}, {6000, 2796}}, {{1, 1}, {1, 1}}, {{0, 0}, {0, 0}}};
    for (const auto& [upright, expected] : unchanged)
        EXPECT_EQ(ImagePixelBound::clipboardSize(upright), expected)
            << upright.width << " x " << upright.height;

    // The thin shapes matter most: scaling 1 x 20000000 evenly would take the width below one
    // pixel, so it has to be held at 1.
    const PixelSize large[] = {{20000, 20000}, {6000, 4000},  {4000, 6000}, {4097, 4096},
                               {100000, 300},  {1, 20000000}, {20000000, 1}};
    for (const auto& upright : large) {
        SCOPED_TRACE(std::to_string(upright.width) + " x " + std::to_string(upright.height));
        const auto size = ImagePixelBound::clipboardSize(upright);
        EXPECT_LE(pixels(size), maximumClipboardPixels);
        EXPECT_GE(size.width, 1);
        EXPECT_GE(size.height, 1);
        EXPECT_LE(size.width, upright.width);
        EXPECT_LE(size.height, upright.height);
        // Nothing is given away beyond a pixel's rounding on each side.
        EXPECT_GT(std::uint64_t(size.width + 1) * std::uint64_t(size.height + 1), maximumClipboardPixels);
    }
    EXPECT_EQ(ImagePixelBound::clipboardSize({20000, 20000}), (PixelSize{4096, 4096}));
    // The factor is 4096 / sqrt(24,000,000), about 0.836, giving 5016.6 x 3344.4. Both sides are
    // rounded down, since rounding up could pass the limit.
    EXPECT_EQ(ImagePixelBound::clipboardSize({6000, 4000}), (PixelSize{5016, 3344}));
}

} // namespace
} // namespace veltrip
