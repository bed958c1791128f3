/*
 * Checks that image jobs are planned from stated facts: each Source says whether its file exists,
 * whether it is an image and what type it has, and a callback answers which output paths are
 * taken, so these tests need no image files. ImageTools::plan returns one row per source, in the
 * same order, and one operation for each row that is ready. The later tests cover the format table
 * and the mapping from MIME names to the type identifiers that sources and operations carry.
 */
#include "VeltripCore/Images/ImageToolsPlan.h"
#include "VeltripCore/Images/ImageTypeIdentifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace veltrip {
namespace {

using ImageTools::Format;
using ImageTools::Mode;
using ImageTools::RowState;
using ImageTools::Settings;
using ImageTools::Source;

// Makes a source that exists and is an image, the usual case here. The extension is the one known
// for the type, and it matters only when the path has none of its own.
Source image(const std::string& path, const std::string& type,
             std::optional<std::string> extension = std::nullopt) {
    return Source(path, true, true, type, std::move(extension));
}

// The format is ignored when resizing: outputs keep their source's type, so the JPEG here does not
// affect the PNG and GIF cases below.
const Settings resize1280{Mode::resize, 1280, Format::jpeg, 85};
// Converting ignores the pixel size, so 1920 never shows up in a name.
const Settings toJPEG{Mode::convert, 1920, Format::jpeg, 70};

struct Expected {
    std::string newName;
    RowState state;
};

TEST(ImageToolsPlan, NamesEachOutputBesideItsSource) {
    // Rows are matched to sources by index, so both lists must have the same length and order. The
    // taken set holds full paths that count as already on disk.
    struct Case {
        std::string what;
        std::vector<Source> sources;
        Settings settings;
        std::set<std::string> taken;
        std::vector<Expected> rows;
        bool canExecute;
    };
    // Resizing adds the pixel size before the extension, so "IMG_1.JPG" becomes "IMG_1-1280.JPG";
    // if that is taken, " 2" goes before the extension too. Outputs claimed earlier in the same
    // plan count as taken whatever their letter case: "a.png" claims "a.jpg", so "A.PNG" cannot
    // have "A.jpg" and gets "A 2.jpg". Whether a file is already in the target format is judged by
    // its type, not its extension.
    const Case cases[] = {
        {"resize keeps the extension's letter case",
         {image("/p/IMG_1.JPG", "public.jpeg")},
         resize1280,
         {},
         {{"IMG_1-1280.JPG", RowState::ready}},
         true},
        {"a taken name is numbered",
         {image("/p/IMG_1.JPG", "public.jpeg")},
         resize1280,
         {"/p/IMG_1-1280.JPG"},
         {{"IMG_1-1280 2.JPG", RowState::ready}},
         true},
        {"no extension: the type's",
         {image("/p/scan", "public.png", "png")},
         resize1280,
         {},
         {{"scan-1280.png", RowState::ready}},
         true},
        {"no extension and none known",
         {image("/p/scan", "public.png")},
         resize1280,
         {},
         {{"scan-1280", RowState::ready}},
         true},
        {"an empty known extension is none",
         {image("/p/scan", "public.png", "")},
         resize1280,
         {},
         {{"scan-1280", RowState::ready}},
         true},
        {"convert to JPEG",
         {image("/p/photo.heic", "public.heic")},
         toJPEG,
         {},
         {{"photo.jpg", RowState::ready}},
         true},
        {"already that format",
         {image("/p/photo.jpg", "public.jpeg")},
         toJPEG,
         {},
         {{"photo.jpg", RowState::unchanged}},
         false},
        {"claims ignore letter case",
         {image("/p/a.png", "public.png"), image("/p/A.PNG", "public.png")},
         toJPEG,
         {},
         {{"a.jpg", RowState::ready}, {"A 2.jpg", RowState::ready}},
         true},
        {"claims ignore case beyond ASCII",
         {image("/p/Ärger.png", "public.png"), image("/p/ärger.png", "public.png")},
         toJPEG,
         {},
         {{"Ärger.jpg", RowState::ready}, {"ärger 2.jpg", RowState::ready}},
         true},
        // A PNG that calls itself .jpg would become its own output: the source stands there, so
        // the output is numbered.
        {"a mislabelled file is not its own output",
         {image("/p/photo.jpg", "public.png")},
         toJPEG,
         {"/p/photo.jpg"},
         {{"photo 2.jpg", RowState::ready}},
         true},
        // What cannot be processed is left out; the rest still goes ahead.
        {"missing is left out",
         {image("/p/a.png", "public.png"), Source("/p/folder/", false, false, std::nullopt, std::nullopt)},
         toJPEG,
         {},
         {{"a.jpg", RowState::ready}, {"folder", RowState::missing}},
         true},
        {"a PNG and a JPEG to JPEG",
         {image("/p/a.png", "public.png"), image("/p/b.jpg", "public.jpeg")},
         toJPEG,
         {},
         {{"a.jpg", RowState::ready}, {"b.jpg", RowState::unchanged}},
         true},
        {"not an image",
         {Source("/p/notes.txt", true, false, "text/plain", "txt")},
         resize1280,
         {},
         {{"notes.txt", RowState::unsupported}},
         false},
        {"an image without a type",
         {Source("/p/x.png", true, true, std::nullopt, "png")},
         resize1280,
         {},
         {{"x.png", RowState::unsupported}},
         false},
        {"the root folder",
         {image("/x.png", "public.png")},
         resize1280,
         {},
         {{"x-1280.png", RowState::ready}},
         true},
        {"nothing offered", {}, resize1280, {}, {}, false},
    };
    for (const auto& c : cases) {
        // The callback compares paths exactly, so ignoring letter case between two outputs of one
        // plan has to come from the plan's own record of claims.
        const auto plan = ImageTools::plan(c.sources, c.settings,
                                           [&](const std::string& path) { return c.taken.contains(path); });
        // This has to stop the test on a mismatch, because the loop below indexes the rows.
        ASSERT_EQ(plan.rows.size(), c.rows.size()) << c.what;
        for (std::size_t index = 0; index < c.rows.size(); ++index) {
            const auto& row = plan.rows[index];
            const auto& source = c.sources[index];
            EXPECT_EQ(row.newName, c.rows[index].newName) << c.what;
            EXPECT_EQ(row.state, c.rows[index].state) << c.what;
            EXPECT_EQ(row.source, source.path) << c.what;
            // For "/x.png" the folder is empty, and adding "/" and the name still gives
            // "/x-1280.png". The path has already lost any trailing slash, which is why
            // "/p/folder/" is shown as "folder".
            const std::string folder = source.path.substr(0, source.path.rfind('/'));
            // A row that is not ready points back at its source, so no output path is shown for
            // work that will not happen.
            EXPECT_EQ(row.destination,
                      row.state == RowState::ready ? folder + "/" + row.newName : source.path)
                << c.what;
        }
        // Rows that are unchanged, missing or unsupported get no operation. One ready row is
        // enough for the plan to run, so a bad file does not hold up the others.
        EXPECT_EQ(plan.operations.size(), std::size_t(std::count_if(c.rows.begin(), c.rows.end(),
                                                                    [](const Expected& row) {
                                                                        return row.state == RowState::ready;
                                                                    })))
            << c.what;
        EXPECT_EQ(plan.canExecute(), c.canExecute) << c.what;
    }
}

TEST(ImageToolsPlan, OperationsCarryTheTargetTypeSizeAndQuality) {
    const std::vector<Source> sources{image("/p/a.png", "public.png"),
                                      image("/p/b.gif", "com.compuserve.gif"),
                                      image("/p/c.webp", "image/webp", "webp")};
    const auto resized = ImageTools::plan(sources, resize1280, [](const std::string&) { return false; });
    ASSERT_EQ(resized.operations.size(), 3u);
    // The GIF keeps its own type although the settings name JPEG, and the quality of 85 is passed
    // on even so.
    EXPECT_EQ(resized.operations[1],
              (ImageTools::PlannedOp{"/p/b.gif", "/p/b-1280.gif", "com.compuserve.gif", 1280, 85}));
    // A type with only a MIME name passes through as it is.
    EXPECT_EQ(resized.operations[2].targetUTTypeIdentifier, "image/webp");

    const auto converted = ImageTools::plan(sources, {Mode::convert, 1280, Format::heic, 40},
                                            [](const std::string&) { return false; });
    ASSERT_EQ(converted.operations.size(), 3u);
    for (const auto& operation : converted.operations) {
        EXPECT_EQ(operation.targetUTTypeIdentifier, "public.heic");
        // The settings carry 1280, but a conversion must keep the full size, so no limit may reach
        // the operation.
        EXPECT_EQ(operation.maxPixels, std::nullopt);
        EXPECT_EQ(operation.quality, 40);
    }
    EXPECT_EQ(converted.operations[0].destination, "/p/a.heic");
}

TEST(ImageToolsPlan, SourcesDropTrailingSlashes) {
    EXPECT_EQ(Source("/p/a.png//", true, true, "public.png", std::nullopt).path, "/p/a.png");
    // The root is the exception: dropping its only slash would leave an empty path.
    EXPECT_EQ(Source("/", false, false, std::nullopt, std::nullopt).path, "/");
}

TEST(ImageToolsFormat, FormatsAndModes) {
    const std::vector<std::tuple<Format, std::string, std::string, bool, std::string>> formats{
        {Format::jpeg, "jpg", "public.jpeg", true, "JPEG"},
        {Format::png, "png", "public.png", false, "PNG"},
        {Format::heic, "heic", "public.heic", true, "HEIC"},
        {Format::tiff, "tiff", "public.tiff", false, "TIFF"},
    };
    // The table must follow the order of allFormats, and a format added there fails here until it
    // gets a row.
    ASSERT_EQ(formats.size(), ImageTools::allFormats.size());
    for (std::size_t index = 0; index < formats.size(); ++index) {
        const auto& [format, extension, identifier, lossy, name] = formats[index];
        EXPECT_EQ(ImageTools::allFormats[index], format);
        EXPECT_EQ(ImageTools::fileExtension(format), extension);
        EXPECT_EQ(ImageTools::utTypeIdentifier(format), identifier);
        EXPECT_EQ(ImageTools::isLossy(format), lossy);
        EXPECT_EQ(ImageTools::displayName(format), name);
        EXPECT_EQ(fromString<Format>(toString(format)), format);
    }
    // Stored names must match exactly: neither the display name "JPEG" nor the extension "jpg"
    // reads back as a format.
    EXPECT_EQ(fromString<Format>("JPEG"), std::nullopt);
    EXPECT_EQ(fromString<Format>("jpg"), std::nullopt);
    EXPECT_EQ(ImageTools::modeFromRaw(0), Mode::resize);
    EXPECT_EQ(ImageTools::modeFromRaw(1), Mode::convert);
    // An unknown number gives no mode rather than a default one.
    EXPECT_EQ(ImageTools::modeFromRaw(2), std::nullopt);
    EXPECT_EQ(ImageTools::displayText(RowState::unchanged), "Already that format");
    EXPECT_EQ(ImageTools::displayText(RowState::unsupported), "Not an image");
}

TEST(ImageTypeIdentifier, TheFormatsOwnIdentifiersElseTheMimeName) {
    // The set lists each name the type answers to, its own and those it derives from. The vendor
    // JPEG is recognised only through the second kind.
    struct Case {
        std::string mimeName;
        std::set<std::string> conformsTo;
        std::string expected;
    };
    const Case cases[] = {
        {"image/jpeg", {"image/jpeg"}, "public.jpeg"},
        // A vendor subtype of JPEG counts as JPEG.
        {"image/x-vendor-jpeg", {"image/x-vendor-jpeg", "image/jpeg"}, "public.jpeg"},
        {"image/png", {"image/png"}, "public.png"},
        {"image/heif", {"image/heif"}, "public.heic"},
        {"image/tiff", {"image/tiff"}, "public.tiff"},
        {"image/gif", {"image/gif"}, "com.compuserve.gif"},
        {"image/webp", {"image/webp"}, "image/webp"},
        {"text/plain", {"text/plain"}, "text/plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            ImageTypeIdentifier::forMimeType(
                c.mimeName, [&](std::string_view name) { return c.conformsTo.contains(std::string(name)); }),
            c.expected)
            << c.mimeName;
    }
}

} // namespace
} // namespace veltrip
