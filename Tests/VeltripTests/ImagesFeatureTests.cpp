/*
 * Drives the image tools and the copy-image command through a running app delegate and checks the
 * outcome from several sides: completion reports, log lines, history entries, files on disk,
 * window rows, notices and the clipboard. The fixture makes small real pictures in a photos folder
 * under the test's own path, and its run and trash helpers start a job and then call finishJobs,
 * without which no completion would have arrived to look at. Tests reach the feature in three
 * ways: directly with planned operations, by sending a command as the menu does, or through the
 * shelf's model. Damaged, oversized and mislabelled files are written by hand, so that each
 * refusal has its own cause.
 */
#include "AppJobsTest.h"
#include "Fakes/FakeWindowServer.h"
#include "PngBytes.h"

#include "Veltrip/FileJobs/ResultHUDWindowController.h"
#include "Veltrip/Images/ImageToolsWindowController.h"
#include "Veltrip/Images/ImagesFeature.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripCore/Images/ImagePixelBound.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <sys/stat.h>

namespace veltrip {
namespace {

using Reports = ImagesFeature::Reports;

class ImagesFeatureTest : public testing::AppJobsTest {
protected:
    void SetUp() override {
        AppJobsTest::SetUp();
        // The fakes go in before a test can show a window, so that window repair works with them
        // and not with the desktop's own services.
        WindowSpaceRepair::useServices(server_, clock_);
        ASSERT_EQ(::mkdir(path("photos").c_str(), 0755), 0);
    }

    // A small real image in the photos folder; its path.
    std::string photo(const std::string& name, int width = 40, int height = 30) {
        // No format is named when saving, so Qt picks the encoder from the suffix: a name ending
        // in .jpg gives a JPEG and one ending in .png a PNG. The single colour keeps the files
        // tiny and quick to write.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        const std::string file = path("photos/" + name);
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
        return file;
    }

    // A JPEG stored as it came off the sensor, with an EXIF orientation that stands it up: Qt would
    // turn the pixels instead of writing the tag, so the tag goes in by hand, right after the start.
    std::string orientedPhoto(const std::string& name, int width, int height, char orientation) {
        const std::string file = photo(name, width, height);
        // The lengths are spelled out because the literals contain zero bytes, at which a plain
        // std::string constructor would stop. A changed literal needs its length changed too. The
        // parts make 10 + 9 + 1 + 6 = 26 bytes, with the orientation as the twentieth.
        const std::string tiff = std::string("MM\0*\0\0\0\x08\0\x01", 10) +
                                 std::string("\x01\x12\0\x03\0\0\0\x01\0", 9) + orientation +
                                 std::string("\0\0\0\0\0\0", 6);
        const std::string payload = std::string("Exif\0\0", 6) + tiff;
        // A JPEG segment's length counts its own two bytes but not the marker. Here that is 6 + 26
        // + 2 = 34, written high byte first as 0 and 34.
        const std::size_t length = payload.size() + 2;
        const std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                                    static_cast<char>(length & 0xFF) + payload;
        const std::string jpeg = readFile(file);
        // The first two bytes are the start-of-image marker, which must stay in front; everything
        // after it follows the new segment unchanged.
        writeFile(file, jpeg.substr(0, 2) + segment + jpeg.substr(2));
        return file;
    }

    // The values are matched to PlannedOp's members by position, so a new order of those members
    // must be carried over here. The destination is taken as given: the "-20" in the tests' file
    // names is written by each test, not worked out here.
    static ImageTools::PlannedOp resize(const std::string& source, const std::string& destination) {
        return {source, destination, "public.jpeg", 20, 85};
    }

    // Runs the operations through the app's job and waits for its completion.
    Reports run(const std::vector<ImageTools::PlannedOp>& operations) {
        // Empty until the completion runs, which tells a job that never finished from one that
        // finished with no reports. The callback writes to this local by reference, so finishJobs
        // has to come before the return. A missing completion fails the expectation and yields an
        // empty list, which the callers' size checks then stop at.
        std::optional<Reports> reports;
        delegate().images().executeImageTools(operations, [&](Reports done) { reports = std::move(done); });
        finishJobs();
        EXPECT_TRUE(reports);
        return reports.value_or(Reports{});
    }

    int trash(const std::vector<std::string>& paths) {
        // Works as run does; -1 stands for a completion that never came, since 0 is a real answer.
        std::optional<int> trashed;
        delegate().images().trashImageOutputs(paths, [&](int count) { trashed = count; });
        finishJobs();
        EXPECT_TRUE(trashed);
        return trashed.value_or(-1);
    }

    // Keeps the order of the log, so a whole sequence can be compared at once. A line that begins
    // with two of the prefixes would be listed twice, so prefixes passed together must not
    // overlap.
    static std::vector<std::string> linesStarting(const std::vector<std::string>& prefixes) {
        std::vector<std::string> found;
        for (const auto& line : messages()) {
            for (const auto& prefix : prefixes)
                if (line.starts_with(prefix))
                    found.push_back(line);
        }
        return found;
    }

    ImageToolsWindowController& window() { return delegate().images().imageToolsWindowController(); }
    ResultHUDWindowController& notice() { return delegate().jobSteps().resultHUDWindowController(); }

    // Built with the fixture, which the test framework makes anew for each test, so no state is
    // carried from one test to the next.
    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
};

// The unreadable file stands second on purpose: the two images after it show that a failure does
// not end the run, and that reports keep the order of the operations.
TEST_F(ImagesFeatureTest, ARunLogsEveryOperationAndRecordsWhatItCreated) {
    const std::string a = photo("a.jpg");
    const std::string b = photo("b.jpg");
    const std::string c = photo("c.jpg");
    const std::string text = path("photos/text.jpg");
    writeFile(text, "text");
    const std::string folder = path("photos");
    const auto reports = run({resize(a, folder + "/a-20.jpg"), resize(text, folder + "/text-20.jpg"),
                              resize(b, folder + "/b-20.jpg"), resize(c, folder + "/c-20.jpg")});
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_FALSE(reports[1].completed);

    // Comparing the full list also fixes the order: a line for each operation, then the total,
    // then the history's line. The total counts completed operations, three of four here.
    EXPECT_EQ(linesStarting({"KW_OP imageTools", "activity: recorded imageTools"}),
              (std::vector<std::string>{
                  "KW_OP imageTools completed " + a + " -> " + folder + "/a-20.jpg",
                  "KW_OP imageTools FAILED " + text + " -> " + folder +
                      "/text-20.jpg err=Couldn't read this image.",
                  "KW_OP imageTools completed " + b + " -> " + folder + "/b-20.jpg",
                  "KW_OP imageTools completed " + c + " -> " + folder + "/c-20.jpg",
                  "KW_OP imageTools DONE 3/4 completed",
                  "activity: recorded imageTools 3 completed | 1 failed dest=" + folder,
              }));
    // The whole run makes one entry, of kind copy, and its items stand at the same positions as
    // the operations, so item 1 is the text file.
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, ActivityHistory::OperationKind::copy);
    EXPECT_EQ(entries[0].destination, folder);
    ASSERT_EQ(entries[0].items.size(), 4u);
    EXPECT_EQ(entries[0].items[1].source, text);
    EXPECT_EQ(entries[0].items[1].outcome, ActivityHistory::Outcome::failed);
    EXPECT_EQ(entries[0].items[1].error, "Couldn't read this image.");
    EXPECT_EQ(entries[0].items[2].source, b);
    EXPECT_EQ(entries[0].items[2].destination, folder + "/b-20.jpg");
    EXPECT_EQ(entries[0].items[2].outcome, ActivityHistory::Outcome::completed);
}

// A run a quit stops records the images it never reached as cancelled, as the next start records them
// after a kill, so the entry tells the whole run.
TEST_F(ImagesFeatureTest, ARunAQuitStopsRecordsTheImagesItNeverReached) {
    const std::string folder = path("photos");
    const std::string a = photo("a.jpg");
    const std::string b = photo("b.jpg");
    // The stop comes before the run is started, so neither image is reached. The completion must
    // still be called with a report for each, or run would fail its own expectation.
    delegate().fileJobs().stopForSignal();
    const auto reports = run({resize(a, folder + "/a-20.jpg"), resize(b, folder + "/b-20.jpg")});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[0].completed);
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].destination, folder);
    ASSERT_EQ(entries[0].items.size(), 2u);
    for (const auto& item : entries[0].items)
        EXPECT_EQ(item.outcome, ActivityHistory::Outcome::cancelled) << item.source;
    EXPECT_EQ(entries[0].items[1].source, b);
    EXPECT_EQ(entries[0].items[1].destination, folder + "/b-20.jpg");
}

// Like every other job, a run that wrote nothing is recorded with its failures.
TEST_F(ImagesFeatureTest, ARunThatCreatedNothingIsRecordedWithItsFailures) {
    // With the only operation failing, the destination folder in the record cannot come from a
    // created file; it still has to be named.
    const std::string text = path("photos/text.jpg");
    writeFile(text, "text");
    const auto reports = run({resize(text, path("photos/text-20.jpg"))});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(logged("KW_OP imageTools DONE 0/1 completed"));
    EXPECT_EQ(linesStarting({"activity: recorded"}),
              (std::vector<std::string>{"activity: recorded imageTools 0 completed | 1 failed dest=" +
                                        path("photos")}));
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].items.size(), 1u);
    EXPECT_EQ(entries[0].items[0].outcome, ActivityHistory::Outcome::failed);
    EXPECT_EQ(entries[0].items[0].error, "Couldn't read this image.");
}

// A row whose image the run could not write keeps the reason where its state stands, in red, as
// the rename windows' rows do, until the next run.
TEST_F(ImagesFeatureTest, AFailedRowKeepsItsReasonInTheTable) {
    const std::string good = photo("good.jpg");
    const std::string text = path("photos/text.jpg");
    writeFile(text, "text");
    // The first 60 bytes of a PNG hold its signature and header chunk, 8 + 25 = 33 bytes, so the
    // size of 300 by 200 can be read but the pixels cannot. This makes a damaged image, whereas
    // the text file is no image at all, and the two get different reasons.
    const std::string whole = readFile(photo("cut.png", 300, 200));
    const std::string cut = path("photos/cut.png");
    writeFile(cut, whole.substr(0, 60));
    send(VTCommand::Verb::imageTools, {good, cut, text}, std::nullopt);
    ASSERT_TRUE(window().window()->isVisible());
    window().process();
    finishJobs();
    EXPECT_EQ(window().statusText().toStdString(), "Created 1 of 3 image(s). 2 failed.");
    // Reads the table anew at each call, so the same lambda serves after the run and again after
    // the second show.
    auto status = [&](int row) { return window().tableModel()->cellAt(row, "status"); };
    // A row whose image was written goes back to Ready, so only the failed rows stand out.
    EXPECT_EQ(status(0).text.toStdString(), "Ready");
    EXPECT_EQ(status(1).text.toStdString(), "The image file is damaged.");
    EXPECT_EQ(status(1).tone, ToolTone::red);
    EXPECT_EQ(status(2).text.toStdString(), "Couldn't read this image.");
    EXPECT_EQ(status(2).tone, ToolTone::red);

    // A new show starts afresh.
    send(VTCommand::Verb::imageTools, {good, cut, text}, std::nullopt);
    EXPECT_EQ(status(1).text.toStdString(), "Ready");
}

// Undo gets five paths, of which only a's and d's outputs are still what the run wrote. The other
// three are a replaced file, a missing one and an original, and each must be refused without
// stopping the rest.
TEST_F(ImagesFeatureTest, UndoTrashesOnlyTheFilesTheRunMade) {
    std::vector<ImageTools::PlannedOp> operations;
    for (const std::string name : {"a", "b", "c", "d"})
        operations.push_back(resize(photo(name + ".jpg"), path("photos/" + name + "-20.jpg")));
    const auto reports = run(operations);
    std::vector<std::string> outputs;
    for (const auto& report : reports) {
        ASSERT_TRUE(report.completed);
        outputs.push_back(report.destination);
    }
    // Since the run: b's output was replaced by another file, c's was deleted.
    ASSERT_EQ(::unlink(outputs[1].c_str()), 0);
    // The old output is unlinked first, so this makes a new file under the same name and does not
    // rewrite the one the run created.
    writeFile(outputs[1], "the user's own file");
    ASSERT_EQ(::unlink(outputs[2].c_str()), 0);
    // And a path no run made, here an original: Undo trashes only what a run wrote.
    const std::string original = operations[0].source;
    const std::string originalBytes = readFile(original);
    // Added last, so its refusal is the third line of the log, after those of b and c.
    outputs.push_back(original);

    // Of a, b, c, d and the original, only a and d go, hence 2 here and 2/5 in the log.
    EXPECT_EQ(trash(outputs), 2);
    EXPECT_FALSE(exists(outputs[0]));
    EXPECT_FALSE(exists(outputs[3]));
    EXPECT_EQ(readFile(outputs[1]), "the user's own file");
    EXPECT_EQ(readFile(original), originalBytes);
    EXPECT_EQ(listFolder(trashFiles()).size(), 2u);
    const auto lines = linesStarting({"imageTools undo:"});
    // Three refusals in the order of the paths, then the total. For the missing file only the
    // start of the line is compared, which leaves the wording of its reason open.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "imageTools undo: could not trash " + outputs[1] + ": changed since it was created");
    EXPECT_TRUE(lines[1].starts_with("imageTools undo: could not trash " + outputs[2] + ": ")) << lines[1];
    EXPECT_EQ(lines[2], "imageTools undo: could not trash " + original + ": changed since it was created");
    EXPECT_EQ(lines[3], "imageTools undo: trashed 2/5 output(s)");
    // The history keeps the run.
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(ImagesFeatureTest, FromTheMenuTheWindowRevealsItsOutputsAndLeavesTheShelfAlone) {
    // An empty command is logged and dropped, and must not bring up an empty window.
    send(VTCommand::Verb::imageTools, {}, std::nullopt);
    EXPECT_TRUE(logged("imageTools: no paths, ignored"));
    EXPECT_FALSE(window().window()->isVisible());

    const std::string a = photo("a.jpg");
    const std::string b = photo("b.jpg");
    // The second path carries a trailing slash, which the plan is expected to drop; the output's
    // name is built from the plain path too.
    send(VTCommand::Verb::imageTools, {a, b + "/"}, std::nullopt);
    EXPECT_TRUE(logged("imageTools: 2 image(s)"));
    ASSERT_TRUE(window().window()->isVisible());
    EXPECT_EQ(window().plan().rows[1].source, b);
    window().process();
    finishJobs();
    // The window plans with its own settings here, not those of the resize helper, which is why
    // the names end in -1920.
    const std::vector<std::string> outputs{path("photos/a-1920.jpg"), path("photos/b-1920.jpg")};
    EXPECT_EQ(window().createdOutputs(), outputs);
    EXPECT_EQ(window().statusText().toStdString(), "Created 2 of 2 image(s).");
    ASSERT_FALSE(workspace_.reveals().empty());
    EXPECT_EQ(workspace_.reveals().back(), outputs);
    // The shelf is not where these images came from, so their outputs must not appear on it.
    EXPECT_TRUE(delegate().shelf().shelfWindowController().model().items().empty());

    // The window's undo takes the outputs of its last run; the originals stay where they are.
    window().undo();
    finishJobs();
    EXPECT_EQ(window().statusText().toStdString(),
              "Moved 2 output(s) to the Trash. Originals are unchanged.");
    EXPECT_FALSE(exists(outputs[0]));
    EXPECT_TRUE(exists(a));
}

TEST_F(ImagesFeatureTest, FromTheShelfTheOutputsLandOnTheShelf) {
    // The callbacks are installed before the model is asked to run the tools, as that request has
    // to travel from the shelf to the window.
    delegate().shelf().installShelfCallbacks();
    auto& model = delegate().shelf().shelfWindowController().model();
    const std::string a = photo("a.jpg");
    writeFile(path("photos/notes.txt"), "notes");
    model.add({path("photos/notes.txt"), a});
    std::set<std::string> ids;
    for (const auto& item : model.items())
        ids.insert(item.id);

    // Both items are passed, the text file included, yet the plan below has one row: what is not
    // an image is left out before the window shows it.
    model.runImageTools(ids);
    ASSERT_TRUE(window().window()->isVisible());
    ASSERT_EQ(window().plan().rows.size(), 1u);
    window().process();
    finishJobs();
    // The two items that were there keep their places and the output is appended, so it is found
    // at index 2.
    ASSERT_EQ(model.items().size(), 3u);
    EXPECT_EQ(model.items()[2].path, path("photos/a-1920.jpg"));
    EXPECT_TRUE(delegate().shelf().shelfWindowController().panel().isVisible());
}

TEST_F(ImagesFeatureTest, CopyImagePutsTheUprightFirstImageOnTheClipboard) {
    send(VTCommand::Verb::copyImage, {}, std::nullopt);
    EXPECT_TRUE(logged("copyImage: no path, ignored"));

    // Stored 30 wide and 20 tall, to be turned a quarter to the right.
    const std::string turned = orientedPhoto("turned.jpg", 30, 20, 6);
    const std::string other = photo("other.jpg", 8, 8);
    // Two images are sent and only the first is copied. The log must name the first and not the
    // second, as the clipboard holds a single image.
    send(VTCommand::Verb::copyImage, {turned, other}, std::nullopt);
    finishJobs();
    EXPECT_TRUE(logged("copyImage: copied " + turned));
    EXPECT_FALSE(logged("copyImage: copied " + other));
    EXPECT_EQ(notice().titleText(), "Image copied");
    EXPECT_EQ(notice().detailText(), "turned.jpg");
    EXPECT_EQ(notice().symbolName(), "checkmark.circle.fill");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    // The stored 30 by 20 comes out as 20 by 30, which shows that the orientation was applied to
    // the pixels before they were copied.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(20, 30));
}

TEST_F(ImagesFeatureTest, CopyImageOfATextFileLeavesTheClipboardAsItWas) {
    pasteboard_.setString("kept");
    // The name says PNG but the content is text, so the refusal has to come from reading the file
    // and not from its suffix.
    const std::string text = path("photos/notes.png");
    writeFile(text, "not an image");
    send(VTCommand::Verb::copyImage, {text}, std::nullopt);
    finishJobs();
    EXPECT_TRUE(logged("copyImage: could not decode image at " + text));
    EXPECT_EQ(notice().titleText(), "Couldn't copy image");
    EXPECT_EQ(notice().detailText(), "This file isn't a readable image.");
    EXPECT_EQ(notice().symbolName(), "exclamationmark.triangle.fill");
    EXPECT_EQ(pasteboard_.string(), "kept");
}

TEST_F(ImagesFeatureTest, CopyImageOfADamagedImageSaysSoAndLeavesTheClipboardAsItWas) {
    // The beginnings of a HEIC and a WebP file, cut off where no decoder reads even their size.
    writeFile(path("photos/cut.heic"), std::string("\0\0\0\x18"
                                                   "ftypheic\0\0\0\0mif1heic\0\0\x01\0meta",
                                                   32));
    writeFile(path("photos/cut.webp"), std::string("RIFF\x40\x1f\0\0WEBPVP8 \x34\x1f\0\0\x30\x01", 22));
    for (const std::string name : {"cut.png", "cut.jpg", "cut.heic", "cut.webp"}) {
        SCOPED_TRACE(name);
        // Set again in each round, so a clipboard changed by one file cannot hide behind or spoil
        // the check of the next.
        pasteboard_.setString("kept");
        // Noise compresses badly, so half of the file is half of its rows.
        QImage image(600, 400, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 37 + y * 91) % 256, (x * x + y) % 256, (x ^ y) % 256));
        }
        const std::string file = path("photos/" + name);
        // The HEIC and WebP files were written above and are left alone; only the PNG and the JPEG
        // are saved from the generated image.
        if (!name.ends_with(".heic") && !name.ends_with(".webp")) {
            ASSERT_TRUE(image.save(QString::fromStdString(file)));
            const std::string whole = readFile(file);
            // The front half keeps the header, so the size can still be read while the later rows
            // are missing. A decoder that fills in the missing rows must not pass for a success.
            writeFile(file, whole.substr(0, whole.size() / 2));
        }
        send(VTCommand::Verb::copyImage, {file}, std::nullopt);
        finishJobs();
        // The log runs on through the loop, so the path in the line is what ties it to this
        // round's file.
        EXPECT_TRUE(logged("copyImage: " + file + " is damaged; not copied"));
        EXPECT_FALSE(logged("copyImage: copied " + file));
        EXPECT_EQ(notice().titleText(), "Couldn't copy image");
        EXPECT_EQ(notice().detailText(), "The image file is damaged.");
        EXPECT_EQ(pasteboard_.string(), "kept");
    }
}

TEST_F(ImagesFeatureTest, CopyImageOfTooManyPixelsIsRefusedAndSaysWhy) {
    pasteboard_.setString("kept");
    // A few dozen bytes that claim 600 million pixels.
    const std::string bomb = path("photos/bomb.png");
    // 30000 × 20000 is 600,000,000, over the limit of 500,000,000 in the log line. The refusal
    // rests on the claimed size alone, before any pixel is decoded.
    writeFile(bomb, testing::claimedPng(30000, 20000));
    send(VTCommand::Verb::copyImage, {bomb}, std::nullopt);
    finishJobs();
    EXPECT_TRUE(
        logged("copyImage: " + bomb + " has 30000 \u00d7 20000 pixels, more than 500000000; not decoded"));
    // The generic decoding failure must not be logged as well: the user is told about the size,
    // not about an unreadable file.
    EXPECT_FALSE(logged("copyImage: could not decode image at " + bomb));
    EXPECT_EQ(notice().titleText(), "Couldn't copy image");
    EXPECT_EQ(notice().detailText(), "This image is too large to copy.");
    EXPECT_EQ(notice().symbolName(), "exclamationmark.triangle.fill");
    EXPECT_EQ(pasteboard_.string(), "kept");
}

TEST_F(ImagesFeatureTest, CopyImageOfALargeImageCopiesItScaledDown) {
    // A little over the clipboard's pixels.
    const std::string large = photo("large.png", 4400, 4000);
    send(VTCommand::Verb::copyImage, {large}, std::nullopt);
    finishJobs();
    EXPECT_TRUE(logged("copyImage: copied " + large));
    const QImage copied = QGuiApplication::clipboard()->image();
    // Scaled sides are whole numbers, so rounding can carry the product slightly past the bound;
    // the slack is one row of the original's width. The sides are widened to 64 bits before they
    // are multiplied.
    EXPECT_LE(std::uint64_t(copied.width()) * std::uint64_t(copied.height()),
              ImagePixelBound::maximumClipboardPixels + 4400);
    EXPECT_LT(copied.width(), 4400);
    // 4400 / 4000 is 1.1, so the shape must survive the scaling within a hundredth.
    EXPECT_NEAR(double(copied.width()) / copied.height(), 1.1, 0.01);
}

} // namespace
} // namespace veltrip
