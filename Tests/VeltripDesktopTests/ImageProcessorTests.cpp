/*
 * Runs ImageProcessor::process() on pictures made on the spot and checks both the report and the
 * file it writes. The fixture gives each test a temporary folder and a started libvips, and
 * picture() and noisePicture() save sources through libvips, while makeGif() supplies GIFs whose
 * blocks are known exactly. Results are opened again with readBack() for size, metadata and
 * brightness, or with readGif() where the exact delays and loop matter. Failures are judged by the
 * message, by the missing destination and by leftovers(), which looks for temporary files.
 */
#include "GifBytes.h"
#include "PngBytes.h"
#include "TempHome.h"

#include "VeltripDesktop/ImageProcessor.h"

#include <vips/vips.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The HEVC encoder behind HEIC output keeps one allocation for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    // Leaks with this library's name in their stack are left out of the leak sanitizer's report;
    // others still fail the run.
    return "leak:libx265\n";
}

namespace veltrip {
namespace {

using ImageTools::PlannedOp;

// Gives back one GObject reference. A unique_ptr holding null does not call its deleter, so an
// empty Image is fine.
template <class T> struct Unref {
    void operator()(T* object) const { g_object_unref(object); }
};
using Image = std::unique_ptr<VipsImage, Unref<VipsImage>>;

// A profile libvips carries with it, so the test needs no colour files on the machine.
std::string srgbProfile() {
    VipsBlob* blob = nullptr;
    if (vips_profile_load("srgb", &blob, nullptr) != 0)
        return {};
    std::size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    // Copied before the blob is released, since the data belongs to the blob. A failed load gives
    // an empty string, which the caller has to check.
    std::string profile(static_cast<const char*>(data), length);
    vips_area_unref(reinterpret_cast<VipsArea*>(blob));
    return profile;
}

// What a written file holds, read back with libvips.
struct Written {
    // Kept open, because the methods below look up fields and pixels in it on demand.
    Image image;
    std::string loader;
    int width = 0;
    int height = 0;
    int pages = 0;

    bool has(const char* field) const { return vips_image_get_typeof(image.get(), field) != 0; }
    std::string blob(const char* field) const {
        // The data stays the image's own, so it is copied out. A missing field gives an empty
        // string, the same as an empty one.
        const void* data = nullptr;
        std::size_t length = 0;
        if (!has(field) || vips_image_get_blob(image.get(), field, &data, &length) != 0)
            return {};
        return std::string(static_cast<const char*>(data), length);
    }
    bool hasExifField() const {
        // The list and its strings are allocated for the caller, hence the g_strfreev() once the
        // search is over.
        gchar** fields = vips_image_get_fields(image.get());
        bool found = false;
        for (gchar** field = fields; *field != nullptr; ++field)
            found = found || g_str_has_prefix(*field, "exif-");
        g_strfreev(fields);
        return found;
    }
    // The mean brightness of one row.
    double rowMean(int row) const {
        // The average runs over all bands of a strip one pixel high. It stays -1, which no byte
        // image can average to, when the row cannot be cut out.
        VipsImage* strip = nullptr;
        double mean = -1;
        if (vips_extract_area(image.get(), &strip, 0, row, width, 1, nullptr) == 0) {
            vips_avg(strip, &mean, nullptr);
            g_object_unref(strip);
        }
        return mean;
    }
};

std::optional<Written> readBack(const std::string& path) {
    // Random access, because rows are read on their own and in no fixed order, which sequential
    // reading would not allow.
    Image image(vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_RANDOM, nullptr));
    if (!image)
        return std::nullopt;
    const char* loader = nullptr;
    vips_image_get_string(image.get(), "vips-loader", &loader);
    // The size and loader are read while `image` still owns the picture, so the slot starts as
    // null and is filled by the move afterwards.
    Written written{nullptr, loader ? loader : "", vips_image_get_width(image.get()),
                    vips_image_get_height(image.get()), vips_image_get_n_pages(image.get())};
    written.image = std::move(image);
    return written;
}

class ImageProcessorTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // Runs before each test; libvips allows being started again.
        ASSERT_EQ(vips_init("veltrip-tests"), 0);
        // Each picture its own: a cached image would carry the fields set on an earlier one.
        vips_cache_set_max(0);
    }

    // A black picture, `setUp` given the chance to paint and label it, saved by libvips under the
    // name's suffix.
    std::string picture(const std::string& name, int width, int height,
                        const std::function<Image(Image)>& setUp = nullptr) {
        // Each operation hands back a new reference. The cast holds its own on its input, so the
        // black picture can be released straight away.
        VipsImage* black = nullptr;
        EXPECT_EQ(vips_black(&black, width, height, "bands", 3, nullptr), 0);
        VipsImage* bytes = nullptr;
        EXPECT_EQ(vips_cast_uchar(black, &bytes, nullptr), 0);
        g_object_unref(black);
        Image image(bytes);
        if (setUp)
            image = setUp(std::move(image));
        // libvips chooses the saver by suffix, so the name decides the format of the source.
        const std::string file = path(name);
        EXPECT_EQ(vips_image_write_to_file(image.get(), file.c_str(), nullptr), 0) << vips_error_buffer();
        return file;
    }

    // Expected to be empty after a success as well as after a failure: a temporary file must be
    // either moved into place or removed.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& name : listFolder(root()))
            if (name.starts_with(".kw-img-"))
                found.push_back(name);
        return found;
    }
};

// Stored 60 wide and 40 tall, its left third white, with orientation 6 (turn right to stand up),
// EXIF with a GPS field, and a colour profile.
Image portraitStoredLandscape(Image image, const std::string& profile) {
    VipsImage* painted = nullptr;
    // Drawing changes the picture in place. The labels then go on a copy, which has metadata of
    // its own to change.
    vips_draw_rect1(image.get(), 255, 0, 0, 20, 40, "fill", TRUE, nullptr);
    vips_copy(image.get(), &painted, nullptr);
    Image labelled(painted);
    vips_image_set_int(labelled.get(), "orientation", 6);
    // The JPEG saver turns "exif-" fields into a real EXIF block, so the source has something for
    // the processor to strip.
    vips_image_set_string(labelled.get(), "exif-ifd0-Make", "Veltrip Test Camera");
    vips_image_set_string(labelled.get(), "exif-ifd3-GPSLatitudeRef", "N");
    vips_image_set_blob_copy(labelled.get(), "icc-profile-data", profile.data(), profile.size());
    return labelled;
}

Image threePages(Image image) {
    VipsImage* copied = nullptr;
    vips_copy(image.get(), &copied, nullptr);
    Image pages(copied);
    // libvips holds pages as one tall strip: 30 rows with a page height of 10 make three pages of
    // 20 by 10.
    vips_image_set_int(pages.get(), "page-height", 10);
    return pages;
}

TEST_F(ImageProcessorTest, WritesScaledUprightCopiesAndReportsEveryFailure) {
    const std::string profile = srgbProfile();
    // With an empty profile, the later comparison would also pass for an output that had lost its
    // profile.
    ASSERT_FALSE(profile.empty());
    const std::string large = picture("large.jpg", 4000, 3000);
    const std::string portrait = picture("portrait.jpg", 60, 40, [&](Image image) {
        return portraitStoredLandscape(std::move(image), profile);
    });
    const std::string wide = picture("wide.png", 5000, 10);
    const std::string tiff = picture("pages.tif", 20, 30, threePages);
    const std::string small = picture("small.jpg", 30, 20);
    std::vector<testing::GifFrame> frames;
    // Twelve frames that cycle through the four colours, with frame 5 alone lacking a control
    // block.
    for (int index = 0; index < 12; ++index)
        frames.push_back({index % 4, index == 5 ? std::nullopt : std::optional(5)});
    const std::string gif = path("anim.gif");
    writeFile(gif, testing::makeGif(8, 6, frames, 3));
    const std::string text = path("notes.jpg");
    writeFile(text, "not an image, whatever the name says\n");

    struct Case {
        std::string what;
        PlannedOp operation;
        // None means the operation must succeed. Only then do the size and the check below it
        // apply.
        std::optional<std::string> error;
        int width = 0;
        int height = 0;
        std::function<void(const Written&)> check = nullptr;
    };
    // An operation lists source, destination, output type, size limit and quality. The limit holds
    // for the longer side after turning: 4000 by 3000 at 1920 gives 1920 by 1440, and the
    // portrait, 40 by 60 once upright, gives 20 by 30 at 30. A limit above the longer side, or
    // none, leaves the size alone.
    const Case cases[] = {
        {"resized to the limit",
         {large, path("large-1920.jpg"), "public.jpeg", 1920, 85},
         std::nullopt,
         1920,
         1440},
        {"never enlarged",
         {large, path("large-4096.jpg"), "public.jpeg", 4096, 85},
         std::nullopt,
         4000,
         3000},
        {"converted at full size",
         {wide, path("wide.jpg"), "public.jpeg", std::nullopt, 85},
         std::nullopt,
         5000,
         10},
        {"upright, without EXIF, GPS or orientation, profile kept",
         {portrait, path("portrait-30.jpg"), "public.jpeg", 30, 85},
         std::nullopt,
         20,
         30,
         [&](const Written& out) {
             // The pixels are already turned, so a remaining orientation would make a viewer turn
             // them a second time.
             EXPECT_FALSE(out.has("orientation"));
             EXPECT_FALSE(out.has("exif-data"));
             EXPECT_FALSE(out.hasExifField());
             EXPECT_EQ(out.blob("icc-profile-data"), profile);
             // The stored left edge was white; turned right it is the top.
             EXPECT_GT(out.rowMean(0), 200);
             // At half size the 20 white columns become rows 0 to 9, and row 29 is the last black
             // one. The loose bounds leave room for JPEG loss.
             EXPECT_LT(out.rowMean(29), 50);
         }},
        {"upright as PNG too",
         {portrait, path("portrait.png"), "public.png", std::nullopt, 85},
         std::nullopt,
         40,
         60,
         [&](const Written& out) {
             EXPECT_FALSE(out.hasExifField());
             EXPECT_FALSE(out.has("orientation"));
             EXPECT_EQ(out.blob("icc-profile-data"), profile);
         }},
        {"first page only",
         {tiff, path("pages-640.tif"), "public.tiff", 640, 85},
         std::nullopt,
         20,
         10,
         [](const Written& out) { EXPECT_EQ(out.pages, 1); }},
        {"HEIC",
         {small, path("small.heic"), "public.heic", std::nullopt, 60},
         std::nullopt,
         30,
         20,
         [&](const Written& out) {
             EXPECT_EQ(out.loader, "heifload");
             // An HEIF file begins with a four-byte box length, then "ftyp" and the main brand, so
             // bytes 4 to 11 tell HEIC from other formats in the same container.
             EXPECT_EQ(readFile(path("small.heic")).substr(4, 8), "ftypheic");
         }},
        {"a GIF written as PNG: its first frame",
         {gif, path("anim.png"), "public.png", 640, 85},
         std::nullopt,
         8,
         6,
         [](const Written& out) { EXPECT_EQ(out.pages, 1); }},
        {"not an image", {text, path("notes-640.jpg"), "public.jpeg", 640, 85}, "Couldn't read this image."},
        {"a folder",
         {path("folder"), path("folder-640.jpg"), "public.jpeg", 640, 85},
         "Couldn't read this image."},
        {"gone",
         {path("gone.jpg"), path("gone-640.jpg"), "public.jpeg", 640, 85},
         "Couldn't read this image."},
        {"no saver for the type",
         {small, path("small.ppm"), "image/x-portable-pixmap", std::nullopt, 85},
         "This output format isn't supported."},
        {"a file put in the way since planning",
         {small, path("taken.jpg"), "public.jpeg", 640, 85},
         "File exists"},
    };
    // The table only names paths, so the folder and the occupied destination need to exist only by
    // the time the loop runs.
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    writeFile(path("taken.jpg"), "someone else's");

    for (const auto& c : cases) {
        const auto report = ImageProcessor::process(c.operation);
        EXPECT_EQ(report.source, c.operation.source) << c.what;
        EXPECT_EQ(report.destination, c.operation.destination) << c.what;
        EXPECT_EQ(report.completed, !c.error) << c.what;
        EXPECT_EQ(report.error, c.error) << c.what;
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.what;
        if (c.error) {
            // A failed operation leaves no destination behind. The exception is taken.jpg, which
            // was there beforehand and must still be.
            EXPECT_EQ(exists(c.operation.destination), c.operation.destination == path("taken.jpg"))
                << c.what;
            continue;
        }
        const auto out = readBack(c.operation.destination);
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(out->width, c.width) << c.what;
        EXPECT_EQ(out->height, c.height) << c.what;
        if (c.check)
            c.check(*out);
    }
    // Existing is not enough: the other file's content must be untouched, so the output may not
    // replace it even briefly and then fail.
    EXPECT_EQ(readFile(path("taken.jpg")), "someone else's");
}

TEST_F(ImageProcessorTest, AnimatedGifKeepsFramesDelaysAndLoop) {
    std::vector<testing::GifFrame> frames;
    for (int index = 0; index < 12; ++index)
        frames.push_back({index % 4, index == 5 ? std::nullopt : std::optional(5)});
    const std::string looped = path("looped.gif");
    writeFile(looped, testing::makeGif(80, 60, frames, 3));
    // The second file differs in two ways: frame 5 states a delay of 0 instead of none, and there
    // is no loop block.
    frames[5].delayCentiseconds = 0;
    const std::string once = path("once.gif");
    writeFile(once, testing::makeGif(80, 60, frames, std::nullopt));

    const auto report =
        ImageProcessor::process({looped, path("looped-40.gif"), "com.compuserve.gif", 40, 85});
    ASSERT_TRUE(report.completed) << report.error.value_or("");
    // Read with the test's own reader, which shows each frame's delay and keeps a missing loop
    // block apart from any count.
    const auto facts = testing::readGif(readFile(path("looped-40.gif")));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 40);
    EXPECT_EQ(facts->height, 30);
    EXPECT_EQ(facts->loop, 3);
    // Delays are in hundredths of a second, so 5 is 50 ms and the 10 set for frame 5 is 100 ms.
    std::vector<std::optional<int>> expected(12, 5);
    // A frame that gave no delay shows for 100 ms.
    expected[5] = 10;
    EXPECT_EQ(facts->delays, expected);

    // A GIF that plays once still plays once, and a delay of 0 stays as it was.
    ASSERT_TRUE(ImageProcessor::process({once, path("once.gif.gif"), "com.compuserve.gif", std::nullopt, 85})
                    .completed);
    const auto onceFacts = testing::readGif(readFile(path("once.gif.gif")));
    ASSERT_TRUE(onceFacts);
    EXPECT_EQ(onceFacts->loop, std::nullopt);
    expected[5] = 0;
    EXPECT_EQ(onceFacts->delays, expected);
    // Without a limit the animation keeps its size, so rewriting alone must not cost it delays or
    // change how often it plays.
    EXPECT_EQ(onceFacts->width, 80);
}

TEST_F(ImageProcessorTest, TransparencyBecomesWhiteInJpeg) {
    // Transparent black over its whole area: what shows through must be the page, not the black.
    const std::string clear = picture("clear.png", 20, 10, [](Image image) {
        VipsImage* withAlpha = nullptr;
        // Adds a fourth band of zeros as alpha, so each pixel is fully transparent while its
        // colour stays black.
        vips_bandjoin_const1(image.get(), &withAlpha, 0, nullptr);
        return Image(withAlpha);
    });
    const auto report = ImageProcessor::process({clear, path("clear.jpg"), "public.jpeg", std::nullopt, 90});
    ASSERT_TRUE(report.completed) << report.error.value_or("");
    const auto out = readBack(path("clear.jpg"));
    ASSERT_TRUE(out);
    // Three bands show that the alpha is gone. Had it simply been dropped, the rows would be black
    // rather than close to 255.
    EXPECT_EQ(vips_image_get_bands(out->image.get()), 3);
    EXPECT_GT(out->rowMean(0), 250);
    EXPECT_GT(out->rowMean(9), 250);

    // Formats that keep transparency keep it.
    ASSERT_TRUE(
        ImageProcessor::process({clear, path("clear 2.png"), "public.png", std::nullopt, 90}).completed);
    const auto kept = readBack(path("clear 2.png"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(vips_image_get_bands(kept->image.get()), 4);
}

TEST_F(ImageProcessorTest, AnImageOfTooManyPixelsIsRefusedBeforeDecoding) {
    // 30000 by 20000 is 600 million pixels, about 1.8 GB at three bytes each, so the size has to
    // be judged before any rows are unpacked.
    writeFile(path("bomb.png"), testing::claimedPng(30000, 20000));
    // Once with a size limit and once without, since a small output must not get a huge source
    // past the check.
    for (const auto& operation :
         {PlannedOp{path("bomb.png"), path("bomb-640.png"), "public.png", 640, 85},
          PlannedOp{path("bomb.png"), path("bomb.jpg"), "public.jpeg", std::nullopt, 85}}) {
        const auto report = ImageProcessor::process(operation);
        EXPECT_FALSE(report.completed);
        EXPECT_EQ(report.error, "This image is too large to process.");
        EXPECT_FALSE(exists(operation.destination));
    }
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A picture of noise, so that half of its bytes is half of its rows.
std::string noisePicture(const std::string& file, int width, int height) {
    // The noise comes as floating-point values, which the cast clips to whole numbers from 0 to
    // 255.
    VipsImage* noise = nullptr;
    EXPECT_EQ(vips_gaussnoise(&noise, width, height, nullptr), 0);
    VipsImage* bytes = nullptr;
    EXPECT_EQ(vips_cast_uchar(noise, &bytes, nullptr), 0);
    g_object_unref(noise);
    EXPECT_EQ(vips_image_write_to_file(bytes, file.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(bytes);
    return file;
}

TEST_F(ImageProcessorTest, ADamagedImageFailsAsDamagedWithoutFloodingTheErrorStream) {
    const std::string png = noisePicture(path("whole.png"), 1200, 900);
    const std::string jpeg = noisePicture(path("whole.jpg"), 1200, 900);
    const std::string wholePng = readFile(png);
    const std::string wholeJpeg = readFile(jpeg);
    // The front half keeps the header, so the size can still be read and the damage shows only
    // when the rows run out.
    writeFile(path("cut.png"), wholePng.substr(0, wholePng.size() / 2));
    writeFile(path("cut.jpg"), wholeJpeg.substr(0, wholeJpeg.size() / 2));
    // Whole in length, but a stretch of the compressed rows overwritten.
    std::string scrambled = wholePng;
    // Starting a third of the way in leaves the header alone, and 4096 bytes are replaced without
    // changing the length. This damage cannot be told from the file's size.
    for (std::size_t at = scrambled.size() / 3; at < scrambled.size() / 3 + 4096; ++at)
        scrambled[at] = static_cast<char>(at * 7);
    writeFile(path("scrambled.png"), scrambled);

    struct Case {
        std::string what;
        PlannedOp operation;
    };
    const Case cases[] = {
        {"a PNG cut in half, resized", {path("cut.png"), path("cut-640.png"), "public.png", 640, 85}},
        {"a PNG cut in half, converted",
         {path("cut.png"), path("cut.jpg.jpg"), "public.jpeg", std::nullopt, 85}},
        {"a JPEG cut in half, resized", {path("cut.jpg"), path("cut-640.jpg"), "public.jpeg", 640, 85}},
        {"a JPEG cut in half, converted",
         {path("cut.jpg"), path("cut.png.png"), "public.png", std::nullopt, 85}},
        {"a PNG with scrambled rows", {path("scrambled.png"), path("scrambled.jpg"), "public.jpeg", 640, 85}},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const auto report = ImageProcessor::process(c.operation);
        // Only one capture of the stream can be open at a time, so it is closed here before the
        // next case begins another.
        const std::string errorStream = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(report.completed) << c.what;
        EXPECT_EQ(report.error, "The image file is damaged.") << c.what;
        EXPECT_FALSE(exists(c.operation.destination)) << c.what;
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.what;
        // GLib labels libvips warnings with this text. Damage belongs in the report, not as
        // warnings on the error stream.
        EXPECT_EQ(errorStream.find("VIPS-WARNING"), std::string::npos) << c.what << "\n" << errorStream;
    }

    // One message for every format: a file cut short that begins as an image is damaged, also where
    // no decoder reads even its size.
    for (const char* format : {"heic", "webp", "tif", "gif", "avif"}) {
        // The suffix again picks the saver, so one helper covers the five formats.
        const std::string whole = readFile(noisePicture(path(std::string("whole.") + format), 600, 400));
        const std::string cut = path(std::string("cut.") + format);
        writeFile(cut, whole.substr(0, whole.size() / 2));
        // The suffix is added to the full source name, giving "cut.heic-640.png" and
        // "cut.heic.jpg", so destinations of different formats do not collide.
        for (const auto& operation : {PlannedOp{cut, cut + "-640.png", "public.png", 640, 85},
                                      PlannedOp{cut, cut + ".jpg", "public.jpeg", std::nullopt, 85}}) {
            const auto report = ImageProcessor::process(operation);
            EXPECT_FALSE(report.completed) << format;
            EXPECT_EQ(report.error, "The image file is damaged.") << format;
            EXPECT_FALSE(exists(operation.destination)) << format;
        }
    }
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    // What begins as no image format stays unreadable rather than damaged.
    writeFile(path("notes.heic"), "just some words");
    // The content decides between the two messages, not the name: plain words with a .heic suffix
    // are no damaged image.
    EXPECT_EQ(ImageProcessor::process({path("notes.heic"), path("notes.png"), "public.png", 640, 85}).error,
              "Couldn't read this image.");

    // The same files whole go through.
    for (const auto& source : {png, jpeg}) {
        // Control for the cases above: since noise of this size goes through when whole, the
        // refusals come from the damage and not from the picture itself.
        const auto report = ImageProcessor::process({source, source + "-640.png", "public.png", 640, 85});
        EXPECT_TRUE(report.completed) << source << ": " << report.error.value_or("");
    }
}

TEST(ImageProcessor, QualityIsClampedToWholePercent) {
    // Percent is held to 1 through 100 before it becomes a fraction: 0 and -5 rise to 1 and give
    // 0.01, 250 drops to 100 and gives 1.0, and 85 passes as 0.85.
    const std::pair<int, double> cases[] = {{0, 0.01},  {-5, 0.01}, {1, 0.01},
                                            {85, 0.85}, {100, 1.0}, {250, 1.0}};
    for (const auto& [quality, expected] : cases)
        EXPECT_DOUBLE_EQ(ImageProcessor::compressionQuality(quality), expected) << quality;
}

} // namespace
} // namespace veltrip
