/*
 * Writes pictures into a temporary home and checks what UprightImage reports for each: its stored
 * size, its decoded pixels and whether it counts as damaged. Decoded sizes are held against the
 * clipboard bound that ImagePixelBound works out. The fixture starts libvips before each test,
 * because the tests also call it directly to make their pictures. The inputs range from whole
 * pictures, through files that can be measured but not decoded, to bytes that are no image.
 */
#include "PngBytes.h"
#include "TempHome.h"

#include "VeltripCore/Images/ImagePixelBound.h"
#include "VeltripDesktop/UprightImage.h"
#include "VeltripDesktop/VipsRuntime.h"

#include <vips/vips.h>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

class UprightImageTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        ASSERT_TRUE(VipsRuntime::start());
    }

    // A grey picture saved by libvips under the name's suffix.
    std::string picture(const std::string& name, int width, int height) {
        VipsImage* black = nullptr;
        EXPECT_EQ(vips_black(&black, width, height, "bands", 3, nullptr), 0);
        VipsImage* grey = nullptr;
        // Each band becomes 0 × 1.0 + 128.0 = 128, the value looked for in the decoded bytes.
        // Without "uchar" the result would be float pixels.
        EXPECT_EQ(vips_linear1(black, &grey, 1.0, 128.0, "uchar", TRUE, nullptr), 0);
        // The grey image keeps its own reference to the black one, so only the local reference
        // goes here.
        g_object_unref(black);
        const std::string file = path(name);
        EXPECT_EQ(vips_image_write_to_file(grey, file.c_str(), nullptr), 0) << vips_error_buffer();
        g_object_unref(grey);
        return file;
    }
};

TEST_F(UprightImageTest, TheClipboardGetsAtMostItsPixelsEvenlyScaled) {
    struct Case {
        std::string name;
        PixelSize stored;
    };
    // A JPEG shrinks while it loads; a PNG is read row by row and scaled as it goes.
    const Case cases[] = {
        {"photo.jpg", {6000, 4000}},
        {"scan.png", {3000, 7000}},
        {"small.png", {40, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = picture(c.name, c.stored.width, c.stored.height);
        EXPECT_EQ(UprightImage::size(file), c.stored);
        const auto image = UprightImage::read(file);
        ASSERT_TRUE(image);
        const auto expected = ImagePixelBound::clipboardSize(c.stored);
        // libvips rounds its scale once more; a pixel either way on a side is its rounding.
        EXPECT_NEAR(image->width, expected.width, 1);
        EXPECT_NEAR(image->height, expected.height, 1);
        // One side rounded up adds one row or column: (w + 1) × h is w × h + h, hence the longer
        // side as slack.
        EXPECT_LE(std::uint64_t(image->width) * std::uint64_t(image->height),
                  ImagePixelBound::maximumClipboardPixels +
                      std::uint64_t(std::max(image->width, image->height)));
        EXPECT_EQ(image->rgba.size(), std::size_t(image->width) * std::size_t(image->height) * 4);
        EXPECT_EQ(image->rgba[0], 128);
        // The pictures are saved with three bands, so this opaque alpha is added on decoding.
        EXPECT_EQ(image->rgba[3], 255);
    }
}

TEST_F(UprightImageTest, AnImageOfTooManyPixelsIsNeverDecoded) {
    const std::string bomb = path("bomb.png");
    writeFile(bomb, testing::claimedPng(30000, 20000));
    // The size is still reported, though 30000 × 20000 is 600 million pixels, or 2.4 billion bytes
    // at four each.
    EXPECT_EQ(UprightImage::size(bomb), (PixelSize{30000, 20000}));
    EXPECT_FALSE(UprightImage::read(bomb).has_value());

    writeFile(path("notes.png"), "not an image");
    EXPECT_EQ(UprightImage::size(path("notes.png")), std::nullopt);
    EXPECT_FALSE(UprightImage::read(path("notes.png")).has_value());
    // A failed read alone does not mean damage: a file that was never an image fails too.
    EXPECT_FALSE(UprightImage::isDamaged(path("notes.png")));
}

TEST_F(UprightImageTest, AnImageCutShortIsDamagedNotMadeUp) {
    for (const std::string name : {"photo.jpg", "scan.png"}) {
        SCOPED_TRACE(name);
        // Noise, so that half of the bytes is half of the rows.
        VipsImage* noise = nullptr;
        ASSERT_EQ(vips_gaussnoise(&noise, 1600, 1200, nullptr), 0);
        VipsImage* bytes = nullptr;
        ASSERT_EQ(vips_cast_uchar(noise, &bytes, nullptr), 0);
        g_object_unref(noise);
        const std::string file = path(name);
        ASSERT_EQ(vips_image_write_to_file(bytes, file.c_str(), nullptr), 0) << vips_error_buffer();
        g_object_unref(bytes);
        const std::string whole = readFile(file);
        const std::string cut = path("cut-" + name);
        writeFile(cut, whole.substr(0, whole.size() / 2));

        // The whole file has to pass first, so that the failures below can only come from the cut.
        EXPECT_TRUE(UprightImage::read(file).has_value());
        EXPECT_FALSE(UprightImage::isDamaged(file));
        // The dimensions stand near the front of both formats and survive the cut; only the pixels
        // run out.
        ASSERT_TRUE(UprightImage::size(cut).has_value());
        EXPECT_FALSE(UprightImage::read(cut).has_value());
        EXPECT_TRUE(UprightImage::isDamaged(cut));
    }
}

} // namespace
} // namespace veltrip
