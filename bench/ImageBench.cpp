// Times the app's image job resizing photos (4000 × 3000 JPEGs with EXIF, made here) to a longest edge
// of 1920 against vipsthumbnail and ImageMagick's convert on the same photos, in the same run, and
// prints each time and the ratios.
//
// libvips comes first: its GLib headers name a member "signals", which Qt's headers make a keyword.
#include <vips/vips.h>

#include "Veltrip/AppDelegate.h"
#include "Veltrip/Images/ImageSourceReader.h"
#include "Veltrip/Images/ImagesFeature.h"

#include "VeltripCore/Images/ImageToolsPlan.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/FreedMemory.h"

#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/Programs.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <QApplication>
#include <QEventLoop>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

// A photo-like picture: smooth colour noise, enlarged so that it compresses as a photo does, with
// the EXIF a camera writes (make, model, date, GPS).
void makePhoto(const std::string& path, int seed) {
    VipsImage* noise[3] = {};
    for (int band = 0; band < 3; ++band) {
        if (vips_gaussnoise(&noise[band], 500, 375, "mean", 128.0, "sigma", 40.0, "seed", seed * 3 + band,
                            nullptr) != 0)
            fail(vips_error_buffer());
    }
    VipsImage* joined = nullptr;
    VipsImage* enlarged = nullptr;
    VipsImage* bytes = nullptr;
    if (vips_bandjoin(noise, &joined, 3, nullptr) != 0 || vips_resize(joined, &enlarged, 8.0, nullptr) != 0 ||
        vips_cast_uchar(enlarged, &bytes, nullptr) != 0)
        fail(vips_error_buffer());
    vips_image_set_string(bytes, "exif-ifd0-Make", "Veltrip");
    vips_image_set_string(bytes, "exif-ifd0-Model", "Bench Camera");
    vips_image_set_string(bytes, "exif-ifd2-DateTimeOriginal", "2024:05:01 10:00:00");
    vips_image_set_string(bytes, "exif-ifd3-GPSLatitudeRef", "N");
    vips_image_set_int(bytes, "orientation", 1);
    if (vips_jpegsave(bytes, path.c_str(), "Q", 90, nullptr) != 0)
        fail(vips_error_buffer());
    for (VipsImage* image : {noise[0], noise[1], noise[2], joined, enlarged, bytes})
        g_object_unref(image);
}

// The outputs the three sides write beside the photos, under the same names.
void removeOutputs(const std::vector<std::string>& photos) {
    for (const auto& photo : photos)
        removeIfThere(photo.substr(0, photo.size() - 4) + "-1920.jpg");
}

// The app's job as the window starts it: planned from the files, run on the file queue, waited for
// with the event loop turning.
void runAppJob(AppDelegate& delegate, const std::vector<std::string>& photos) {
    std::vector<ImageTools::Source> sources;
    for (const auto& photo : photos)
        sources.push_back(ImageSourceReader::read(photo));
    const auto plan = ImageTools::plan(
        sources, {ImageTools::Mode::resize, 1920, ImageTools::Format::jpeg, 85}, FileSystem::exists);
    if (!plan.canExecute())
        fail("the photos cannot be planned");
    QEventLoop loop;
    std::size_t completed = 0;
    delegate.images().executeImageTools(plan.operations, [&](const ImagesFeature::Reports& reports) {
        completed = std::size_t(
            std::count_if(reports.begin(), reports.end(), [](const auto& r) { return r.completed; }));
        loop.quit();
    });
    loop.exec();
    if (completed != photos.size())
        fail("the app's job did not write every photo");
}

void runVipsthumbnail(const std::vector<std::string>& photos) {
    std::vector<std::string> arguments{"/usr/bin/vipsthumbnail", "-s", "1920", "-o", "%s-1920.jpg[Q=85]"};
    arguments.insert(arguments.end(), photos.begin(), photos.end());
    runProgram(arguments);
}

void runConvert(const std::vector<std::string>& photos) {
    for (const auto& photo : photos)
        runProgram({"/usr/bin/convert", photo, "-auto-orient", "-resize", "1920x1920>", "-quality", "85",
                    photo.substr(0, photo.size() - 4) + "-1920.jpg"});
}

void print(const std::string& reference, double app, double other, const std::string& limit, bool within) {
    fmt::print("app job {:8.2f} s   {:<16} {:8.2f} s   ratio app/{} {:.2f} ({}){}\n", app, reference, other,
               reference, app / other, limit, within ? "" : "  OUTSIDE");
}

} // namespace

int main(int argc, char** argv) {
    // The agent's own allocator limits: its memory is measured as it would be.
    FreedMemory::returnToSystem();
    std::string workParent = defaultWorkParent();
    int runs = 3;
    int count = 200;
    parseOptions(argc, argv, {workOption(workParent), runsOption(runs), countOption("--photos", count, 1)},
                 "usage: veltrip-bench-images [--work FOLDER] [--runs N] [--photos N]");
    const std::string work = makeWorkFolder(workParent, "veltrip-image-bench");
    useScratchHome(work);
    if (VIPS_INIT(argv[0]) != 0)
        fail("libvips did not start");
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);

    // A few distinct photos, copied: making each one costs more than the whole timed run.
    const std::string folder = work + "/photos";
    makeFolder(folder);
    std::vector<std::string> originals;
    for (int seed = 0; seed < 4; ++seed) {
        originals.push_back(fmt::format("{}/original-{}.jpeg", work, seed));
        makePhoto(originals.back(), seed);
    }
    std::vector<std::string> photos;
    for (int index = 0; index < count; ++index) {
        photos.push_back(fmt::format("{}/photo-{:03}.jpg", folder, index));
        if (auto error = FileSystem::copy(originals[std::size_t(index) % originals.size()], photos.back()))
            fail(*error);
    }
    fmt::print("work folder {}; {} photos of 4000 x 3000 with EXIF; best of {} runs, convert once\n\n", work,
               count, runs);

    double app = 1e9;
    double thumbnail = 1e9;
    {
        AppDelegate delegate({});
        for (int run = 0; run < runs; ++run) {
            auto ours = [&] {
                app = std::min(app, seconds([&] { runAppJob(delegate, photos); }, Sync::first));
                removeOutputs(photos);
            };
            auto theirs = [&] {
                thumbnail = std::min(thumbnail, seconds([&] { runVipsthumbnail(photos); }, Sync::first));
                removeOutputs(photos);
            };
            alternate(run, ours, theirs);
        }
    }
    const double convert = seconds([&] { runConvert(photos); }, Sync::first);
    removeOutputs(photos);

    print("vipsthumbnail", app, thumbnail, "at most 1.10", app / thumbnail <= 1.1);
    print("convert", app, convert, "at most 0.33: at least 3x faster", convert / app >= 3.0);
    removeIfThere(work);
    return 0;
}
