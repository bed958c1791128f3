#include "VeltripDesktop/UprightImage.h"

#include "VeltripDesktop/VipsImageSource.h"
#include "VeltripDesktop/VipsRuntime.h"

#include "VeltripCore/Images/ImagePixelBound.h"

#include <cstring>
#include <functional>
#include <malloc.h>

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

PixelSize storedSize(VipsImage* header) {
    return {vips_image_get_width(header), vips_image_get_height(header)};
}

struct RowsInto {
    unsigned char* pixels;
    std::size_t rowBytes;
};

// libvips hands over the finished image a band of whole rows at a time, top to bottom.
int copyRows(VipsRegion* region, VipsRect* area, void* into) {
    const auto* rows = static_cast<RowsInto*>(into);
    for (int y = area->top; y < area->top + area->height; ++y) {
        std::memcpy(rows->pixels + std::size_t(y) * rows->rowBytes, VIPS_REGION_ADDR(region, area->left, y),
                    rows->rowBytes);
    }
    return 0;
}

// Orientations 5 to 8 turn the picture a quarter: its stored width is its height upright.
PixelSize uprightSize(VipsImage* header) {
    const PixelSize stored = storedSize(header);
    int orientation = 1;
    if (vips_image_get_typeof(header, VIPS_META_ORIENTATION) != 0 &&
        vips_image_get_int(header, VIPS_META_ORIENTATION, &orientation) != 0)
        orientation = 1;
    return orientation >= 5 && orientation <= 8 ? PixelSize{stored.height, stored.width} : stored;
}

std::optional<Pasteboard::Image> decode(const std::string& path) {
    const VipsImageSource file(path);
    VipsImagePtr header = file.header();
    if (!header || !ImagePixelBound::allowsDecoding(storedSize(header.get())))
        return std::nullopt;
    const PixelSize target = ImagePixelBound::clipboardSize(uprightSize(header.get()));
    header.reset();
    // One pass decodes (shrinking on load where the format can), scales down to the target box and
    // turns the image upright, so the full-size pixels never stand in memory at once.
    VipsImage* scaled = nullptr;
    const auto source = file.source();
    if (!source || vips_thumbnail_source(source.get(), &scaled, target.width, "height", target.height, "size",
                                         VIPS_SIZE_DOWN, "option_string", failOnDamage, nullptr) != 0)
        return std::nullopt;
    VipsImagePtr image(scaled);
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

    // Straight into the clipboard's buffer: no second copy of the pixels stands in memory.
    Pasteboard::Image pixels{vips_image_get_width(image.get()), vips_image_get_height(image.get()), {}};
    RowsInto rows{nullptr, std::size_t(pixels.width) * 4};
    pixels.rgba.resize(rows.rowBytes * std::size_t(pixels.height));
    rows.pixels = pixels.rgba.data();
    if (vips_sink_disc(image.get(), copyRows, &rows) != 0)
        return std::nullopt;
    return pixels;
}

} // namespace

std::optional<PixelSize> size(const std::string& path) {
    if (!VipsRuntime::start())
        return std::nullopt;
    const VipsImageSource file(path);
    const VipsImagePtr header = file.header();
    vips_error_clear();
    if (!header)
        return std::nullopt;
    return uprightSize(header.get());
}

bool isDamaged(const std::string& path) {
    return VipsRuntime::start() && VipsImageSource(path).isDamaged();
}

std::optional<Pasteboard::Image> read(const std::string& path) {
    if (!VipsRuntime::start())
        return std::nullopt;
    auto image = decode(path);
    vips_error_clear();
    // libvips' worker threads leave what they freed in malloc's arenas; a large image's worth would
    // otherwise stay with the process until it ends.
    ::malloc_trim(0);
    return image;
}

} // namespace veltrip::UprightImage
