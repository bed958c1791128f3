#include "VeltripDesktop/ImageProcessor.h"

#include "VeltripDesktop/VipsImageSource.h"
#include "VeltripDesktop/VipsRuntime.h"

#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Images/ImagePixelBound.h"
#include "VeltripCore/Images/JpegMetadata.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/TemporaryNames.h"

#include <vips/vips.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrip::ImageProcessor {

namespace {

constexpr const char* cannotRead = "Couldn't read this image.";
constexpr const char* noDimensions = "Couldn't read this image's dimensions.";
constexpr const char* unsupportedOutput = "This output format isn't supported.";
constexpr const char* cannotDecode = "Couldn't decode this image.";
constexpr const char* cannotWrite = "Couldn't write the output image.";
constexpr const char* tooLarge = "This image is too large to process.";
constexpr const char* damaged = "The image file is damaged.";

enum class Saver { jpeg, png, heic, avif, tiff, gif, webp };

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return g_ascii_tolower(x) == g_ascii_tolower(y);
           });
}

// By the target type alone: the temporary name's ".tmp" says nothing.
std::optional<Saver> saverFor(std::string_view identifier) {
    static constexpr std::array<std::pair<std::string_view, Saver>, 7> savers{{
        {"public.jpeg", Saver::jpeg},
        {"public.png", Saver::png},
        {"public.heic", Saver::heic},
        {"public.tiff", Saver::tiff},
        {gifUTI, Saver::gif},
        {"image/webp", Saver::webp},
        {"image/avif", Saver::avif},
    }};
    for (const auto& [type, saver] : savers) {
        if (equalsIgnoringCase(type, identifier))
            return saver;
    }
    return std::nullopt;
}

// Metadata that describes the original capture or its rotation; the colour profile and the
// animation's frame layout, delays and loop stay.
bool isSourceMetadata(std::string_view field) {
    return field.starts_with("exif-") || field.starts_with("png-comment-") || field == "xmp-data" ||
           field == "iptc-data" || field == "photoshop-data" || field == "orientation" ||
           field == "gif-comment";
}

void dropSourceMetadata(VipsImage* image) {
    gchar** fields = vips_image_get_fields(image);
    for (gchar** field = fields; field != nullptr && *field != nullptr; ++field) {
        if (isSourceMetadata(*field))
            vips_image_remove(image, *field);
    }
    g_strfreev(fields);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// JPEG goes through memory: libvips always gives it an Exif block of its own, which comes out
// before the bytes reach the file.
bool saveJpeg(VipsImage* image, int fd, int quality) {
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_jpegsave_buffer(image, &buffer, &length, "Q", quality, nullptr) != 0)
        return false;
    const std::string cleaned =
        JpegMetadata::withoutExif(std::string_view(static_cast<const char*>(buffer), length));
    g_free(buffer);
    return writeAll(fd, cleaned);
}

bool saveToTarget(Saver saver, VipsImage* image, VipsTarget* target, int quality) {
    switch (saver) {
    case Saver::jpeg:
        return false;
    case Saver::png:
        return vips_pngsave_target(image, target, nullptr) == 0;
    case Saver::heic:
        return vips_heifsave_target(image, target, "Q", quality, "compression",
                                    VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr) == 0;
    case Saver::avif:
        return vips_heifsave_target(image, target, "Q", quality, "compression",
                                    VIPS_FOREIGN_HEIF_COMPRESSION_AV1, nullptr) == 0;
    case Saver::tiff:
        return vips_tiffsave_target(image, target, nullptr) == 0;
    case Saver::gif:
        return vips_gifsave_target(image, target, nullptr) == 0;
    case Saver::webp:
        return vips_webpsave_target(image, target, "Q", quality, nullptr) == 0;
    }
    return false;
}

bool save(Saver saver, VipsImage* image, int fd, int quality) {
    if (saver == Saver::jpeg)
        return saveJpeg(image, fd, quality);
    VipsTarget* target = vips_target_new_to_descriptor(fd);
    if (target == nullptr)
        return false;
    const bool saved = saveToTarget(saver, image, target, quality);
    g_object_unref(target);
    return saved;
}

// The hidden file an output is written to; removed when it goes out of scope unless it was moved
// into place.
class TemporaryOutput {
public:
    explicit TemporaryOutput(std::string path) : path_(std::move(path)) {}
    ~TemporaryOutput() {
        if (created_ && !moved_)
            ::unlink(path_.c_str());
    }
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // A new file that nothing else can have made or linked: never an existing one.
    int create() {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        created_ = fd >= 0;
        return fd;
    }
    const std::string& path() const { return path_; }
    void movedIntoPlace() { moved_ = true; }

private:
    std::string path_;
    bool created_ = false;
    bool moved_ = false;
};

} // namespace

double compressionQuality(int quality) {
    return std::clamp(quality, 1, 100) / 100.0;
}

ImageToolsExecutionReport process(const ImageTools::PlannedOp& operation) {
    auto failed = [&](std::string error) {
        vips_error_clear();
        return ImageToolsExecutionReport{operation.source, operation.destination, false, std::move(error)};
    };
    if (!VipsRuntime::start())
        return failed(cannotRead);

    // A file that begins as an image does but cannot be read is damaged, whatever its format.
    const VipsImageSource file(operation.source);
    if (!file.loader())
        return failed(file.isDamaged() ? damaged : cannotRead);
    VipsImagePtr header(file.header());
    if (!header || vips_image_get_width(header.get()) <= 0 || vips_image_get_height(header.get()) <= 0)
        return failed(file.isDamaged() ? damaged : noDimensions);

    const int longestEdge = std::max(vips_image_get_width(header.get()), vips_image_get_height(header.get()));
    const int size = operation.maxPixels ? std::min(longestEdge, *operation.maxPixels) : longestEdge;

    TemporaryOutput temporary(
        FileOp::target(ReferenceFormat::parent(operation.destination),
                       TemporaryNames::make(temporaryPrefix, ImageTools::temporarySuffix)));
    const int pages = vips_image_get_n_pages(header.get());
    const bool animated = pages >= 2 && file.loader()->starts_with("gifload") &&
                          equalsIgnoringCase(operation.targetUTTypeIdentifier, gifUTI);
    // Every pixel of the source is decoded, also for a small output.
    if (!ImagePixelBound::allowsDecoding(
            {vips_image_get_width(header.get()), vips_image_get_height(header.get())}, animated ? pages : 1))
        return failed(tooLarge);
    header.reset();

    const auto saver = saverFor(operation.targetUTTypeIdentifier);
    if (!saver)
        return failed(unsupportedOutput);

    // Pixels are decoded only as the output is written: whatever fails from here on was either the
    // source's damage or a failure of our own.
    auto notDecoded = [&](const char* otherwise) { return failed(file.isDamaged() ? damaged : otherwise); };

    // One call decodes, shrinks on load where the format can, scales and turns the image upright.
    VipsImage* scaled = nullptr;
    const auto pixels = file.source();
    const std::string loadOptions = animated ? std::string("n=-1,") + failOnDamage : failOnDamage;
    if (!pixels || vips_thumbnail_source(pixels.get(), &scaled, size, "height", size, "size", VIPS_SIZE_DOWN,
                                         "option_string", loadOptions.c_str(), nullptr) != 0)
        return notDecoded(cannotDecode);
    VipsImagePtr thumbnail(scaled);

    VipsImage* copied = nullptr;
    if (vips_copy(thumbnail.get(), &copied, nullptr) != 0)
        return failed(cannotDecode);
    VipsImagePtr output(copied);
    // The loader has already given a frame without a delay of its own 100 ms, and kept the loop count.
    dropSourceMetadata(output.get());
    // JPEG has no transparency: what was see-through becomes white, as on a page, not black.
    if (*saver == Saver::jpeg && vips_image_hasalpha(output.get())) {
        const VipsInterpretation interpretation = vips_image_get_interpretation(output.get());
        const double opaque =
            interpretation == VIPS_INTERPRETATION_RGB16 || interpretation == VIPS_INTERPRETATION_GREY16
                ? 65535
                : 255;
        VipsArrayDouble* white = vips_array_double_newv(1, opaque);
        VipsImage* flattened = nullptr;
        const int result =
            vips_flatten(output.get(), &flattened, "background", white, "max_alpha", opaque, nullptr);
        vips_area_unref(VIPS_AREA(white));
        if (result != 0)
            return notDecoded(cannotDecode);
        output.reset(flattened);
    }

    const int fd = temporary.create();
    if (fd < 0)
        return failed(cannotWrite);
    const int quality = static_cast<int>(std::lround(compressionQuality(operation.quality) * 100));
    const bool saved = save(*saver, output.get(), fd, quality);
    const bool closed = ::close(fd) == 0;
    if (!saved)
        return notDecoded(cannotWrite);
    if (!closed)
        return failed(cannotWrite);

    if (auto error = FileSystem::move(temporary.path(), operation.destination))
        return failed(*error);
    temporary.movedIntoPlace();
    return {operation.source, operation.destination, true, std::nullopt};
}

} // namespace veltrip::ImageProcessor
