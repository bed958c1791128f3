#include "VeltripDesktop/UprightImage.h"

#include "VeltripDesktop/VipsImageSource.h"
#include "VeltripDesktop/VipsRuntime.h"

#include <cstring>
#include <functional>

namespace veltrip::UprightImage {

namespace {

// One step of the pipeline: replaces `image` with what `step` makes of it; false when it fails.
bool pipe(VipsImagePtr& image, const std::function<int(VipsImage*, VipsImage**)>& step) {
    VipsImage* next = nullptr;
    if (step(image.get(), &next) != 0)
        return false;
    image.reset(next);
    return true;
}

std::optional<Pasteboard::Image> decode(const std::string& path) {
    const VipsImageSource file(path);
    // Turning the image reads it out of order.
    VipsImagePtr image = file.header(VIPS_ACCESS_RANDOM);
    if (!image)
        return std::nullopt;
    if (!pipe(image, [](VipsImage* in, VipsImage** out) { return vips_autorot(in, out, nullptr); }))
        return std::nullopt;
    // An embedded profile says what the colours mean; without one they are taken as they come.
    if (vips_image_get_typeof(image.get(), VIPS_META_ICC_NAME) != 0) {
        if (!pipe(image, [](VipsImage* in, VipsImage** out) {
                return vips_icc_transform(in, out, "srgb", "embedded", TRUE, nullptr);
            }))
            vips_error_clear();
    }
    if (!pipe(image, [](VipsImage* in, VipsImage** out) {
            return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
        }))
        return std::nullopt;
    if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR &&
        !pipe(image, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); }))
        return std::nullopt;
    const int bands = vips_image_get_bands(image.get());
    if (bands == 3 && !pipe(image, [](VipsImage* in, VipsImage** out) {
            return vips_bandjoin_const1(in, out, 255, nullptr);
        }))
        return std::nullopt;
    if (bands > 4 && !pipe(image, [](VipsImage* in, VipsImage** out) {
            return vips_extract_band(in, out, 0, "n", 4, nullptr);
        }))
        return std::nullopt;
    if (vips_image_get_bands(image.get()) != 4)
        return std::nullopt;

    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image.get(), &size);
    if (memory == nullptr)
        return std::nullopt;
    Pasteboard::Image pixels{vips_image_get_width(image.get()), vips_image_get_height(image.get()), {}};
    pixels.rgba.resize(size);
    std::memcpy(pixels.rgba.data(), memory, size);
    g_free(memory);
    return pixels;
}

} // namespace

std::optional<Pasteboard::Image> read(const std::string& path) {
    if (!VipsRuntime::start())
        return std::nullopt;
    auto image = decode(path);
    vips_error_clear();
    return image;
}

} // namespace veltrip::UprightImage
