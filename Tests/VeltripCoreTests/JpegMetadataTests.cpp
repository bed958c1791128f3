/*
 * Checks that the Exif segments ahead of a JPEG's scan are cut out while the other bytes stay
 * identical. The tests glue small hand-built segments into whole inputs and compare the full
 * output string, so a lost or reordered segment shows up as well as a surviving Exif one.
 */
#include "VeltripCore/Images/JpegMetadata.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

std::string segment(unsigned char marker, const std::string& payload) {
    // The length field counts its own two bytes but not the marker: the 14-byte JFIF payload gives
    // 16, written high byte first as 00 10.
    const std::size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           payload;
}

const std::string soi{"\xFF\xD8", 2};
const std::string jfif = segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
const std::string exif = segment(0xE1, std::string("Exif\0\0MM\0*", 10));
// Has the same marker, 0xE1, as the Exif segment, so only the start of the payload tells the two
// apart.
const std::string xmp = segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33));
const std::string icc = segment(0xE2, std::string("ICC_PROFILE\0\1\1profile", 21));
// The scan: its data may hold anything, an Exif header included, and stays as it is.
const std::string scan =
    segment(0xDA, std::string("\0\1\2", 3)) + std::string("Exif\0\0\xFF\x00\xFF\xD9", 10);

TEST(JpegMetadata, DropsOnlyExifSegmentsBeforeTheScan) {
    EXPECT_EQ(JpegMetadata::withoutExif(soi + jfif + exif + icc + xmp + scan), soi + jfif + icc + xmp + scan);
    EXPECT_EQ(JpegMetadata::withoutExif(soi + exif + exif + scan), soi + scan);
    EXPECT_EQ(JpegMetadata::withoutExif(soi + jfif + icc + scan), soi + jfif + icc + scan);
    // Fill bytes before a marker belong to it.
    const std::string filled = std::string("\xFF", 1) + exif;
    EXPECT_EQ(JpegMetadata::withoutExif(soi + filled + icc + scan), soi + icc + scan);
}

TEST(JpegMetadata, LeavesWhatItCannotFollowAlone) {
    // Input that breaks off or makes no sense comes back byte for byte. The cut Exif segment
    // announces 12 bytes but has 2 of payload left, and the last case announces length 1, less
    // than the length field itself takes.
    const std::string cases[] = {
        "",
        "not a jpeg",
        soi,
        soi + exif.substr(0, 6),
        soi + "\x12\x34" + exif + scan,
        soi + segment(0xE1, "").substr(0, 2) + std::string("\0\1", 2) + scan,
    };
    for (const auto& input : cases)
        EXPECT_EQ(JpegMetadata::withoutExif(input), input) << ::testing::PrintToString(input);
}

} // namespace
} // namespace veltrip
