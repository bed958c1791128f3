/*
 * Checks which date ExifCaptureDate::read finds in pictures made on the spot. writeImage has
 * libvips save small black pictures with chosen EXIF fields, and a table then pairs each file with
 * the date expected or none. Files that are no picture, a folder and a missing path are in the
 * table too, and must give no date rather than fail.
 */
#include "TempHome.h"

#include "VeltripDesktop/ExifCaptureDate.h"

#include "VeltripCore/Rename/ExifDate.h"

#include <vips/vips.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

class ExifCaptureDateTest : public testing::TempHome {
protected:
    // An 8 × 8 picture saved by libvips, with the given date-time fields written into its metadata.
    void writeImage(const std::string& file, const std::vector<std::pair<const char*, const char*>>& fields) {
        ASSERT_EQ(vips_init("veltrip-tests"), 0);
        // Each picture its own: a cached black image would carry the fields set on it before.
        vips_cache_set_max(0);
        VipsImage* black = nullptr;
        ASSERT_EQ(vips_black(&black, 8, 8, "bands", 3, nullptr), 0);
        VipsImage* image = nullptr;
        // The cast gives an image separate from black, and the fields are set on that one. Both
        // references are owned here and released at the end.
        ASSERT_EQ(vips_cast_uchar(black, &image, nullptr), 0);
        for (const auto& [name, value] : fields)
            vips_image_set_string(image, name, value);
        // libvips picks the format from the file name's ending, so .jpg, .webp and .png each
        // exercise a different kind of file.
        ASSERT_EQ(vips_image_write_to_file(image, file.c_str(), nullptr), 0) << vips_error_buffer();
        g_object_unref(image);
        g_object_unref(black);
    }
};

TEST_F(ExifCaptureDateTest, ReadsTheFirstDateAPictureCarriesAndNothingFromOtherFiles) {
    writeImage(path("taken.jpg"), {{"exif-ifd2-DateTimeOriginal", "2023:07:04 12:00:00"},
                                   {"exif-ifd0-DateTime", "2022:01:01 00:00:00"}});
    writeImage(path("modified.jpg"), {{"exif-ifd0-DateTime", "2022:01:01 09:30:00"}});
    writeImage(path("plain.jpg"), {});
    writeImage(path("taken.webp"), {{"exif-ifd2-DateTimeDigitized", "2020:02:29 08:00:00"}});
    writeImage(path("plain.png"), {});
    writeFile(path("photo.jpg.txt"), "2023:07:04 12:00:00");
    writeFile(path("fake.jpg"), "not a picture at all");
    ASSERT_EQ(::mkdir(path("Folder.jpg").c_str(), 0755), 0);

    // taken.jpg holds two dates, and DateTimeOriginal wins over DateTime, which counts only when
    // alone, as in modified.jpg.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"taken.jpg", "2023:07:04 12:00:00"}, {"modified.jpg", "2022:01:01 09:30:00"},
        {"plain.jpg", std::nullopt},          {"taken.webp", "2020:02:29 08:00:00"},
        {"plain.png", std::nullopt},          {"photo.jpg.txt", std::nullopt},
        {"fake.jpg", std::nullopt},           {"Folder.jpg", std::nullopt},
        {"missing.jpg", std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ExifCaptureDate::read(path(name)), expected) << name;
    EXPECT_EQ(ExifDate::dayToken(ExifCaptureDate::read(path("taken.webp"))), "2020-02-29");
}

} // namespace
} // namespace veltrip
