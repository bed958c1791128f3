/*
 * Drives the image resize and convert window through its real controls, with its work handed to
 * recording callbacks. Showing a list of paths fills the preview table, and processing passes the
 * planned operations to the first callback. The fixture stores each completion, so a run or a move
 * to the Trash stays pending until the test calls it with chosen results. That makes it possible
 * to check the window during a run, after failures, and when results arrive after the window has
 * moved on to other images.
 */
#include "Fakes/FakeWindowServer.h"
#include "GuiTest.h"

#include "Veltrip/Images/ImageToolsWindowController.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripPlatform/ManualScheduler.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veltrip {
namespace {

using Reports = ImageToolsWindowController::Reports;

// The recording vectors grow by one entry per callback call, so index 0 is the first run or the
// first move to the Trash in a test. A completion has the same index as the request it belongs to.
class ImageToolsWindowTest : public testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The fake window server and the manual clock are put in place before the controller is
        // created, so its window does not meet the real ones.
        WindowSpaceRepair::useServices(server_, clock_);
        controller_ = std::make_unique<ImageToolsWindowController>(
            [this](const std::vector<ImageTools::PlannedOp>& operations,
                   std::function<void(Reports)> completion) {
                // Nothing is processed here and no output file appears. A test that needs the
                // outputs on disk writes them itself.
                executed_.push_back(operations);
                runCompletions_.push_back(std::move(completion));
            },
            [this](const std::vector<std::string>& paths, std::function<void(int)> completion) {
                trashed_.push_back(paths);
                trashCompletions_.push_back(std::move(completion));
            },
            [this](const std::vector<std::string>& paths) { revealed_.push_back(paths); });
    }
    void TearDown() override {
        // The controller goes before the base class ends the QApplication, since Qt widgets must
        // not outlive it.
        controller_.reset();
        GuiTest::TearDown();
    }

    // Small real JPEG files in the temporary folder; their paths.
    std::vector<std::string> photos(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const auto& name : names) {
            // Real image data, because the window tells images from other files. Saving fails the
            // test if Qt cannot write JPEG.
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            EXPECT_TRUE(image.save(QString::fromStdString(path(name)), "JPG"));
            paths.push_back(path(name));
        }
        return paths;
    }

    // What the executor would report: every operation done, except the ones named.
    static Reports reportsFor(const std::vector<ImageTools::PlannedOp>& operations,
                              std::set<std::size_t> failing) {
        Reports reports;
        for (std::size_t index = 0; index < operations.size(); ++index) {
            // failing holds zero-based positions in the operations, which differ from table rows
            // once a row has been left out of the plan.
            const bool failed = failing.contains(index);
            reports.push_back(
                {operations[index].source, operations[index].destination, !failed,
                 failed ? std::optional<std::string>("Couldn't decode this image.") : std::nullopt});
        }
        return reports;
    }

    std::string cell(int row, const std::string& column) const {
        return controller_->tableModel()->cellAt(row, column).text.toStdString();
    }
    ToolTone tone(int row) const { return controller_->tableModel()->cellAt(row, "status").tone; }
    std::string status() const { return controller_->statusText().toStdString(); }
    // A real click, so the window reacts as it does to a user. Segment 0 is resize and 1 is
    // convert.
    void selectMode(int segment) { controller_->modeControl()->button(segment)->click(); }
    // Asks for the row's own hidden flag. isVisible would also be false whenever the window around
    // it is not shown.
    bool shown(QWidget* row) const { return !row->isHidden(); }

    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
    std::unique_ptr<ImageToolsWindowController> controller_;
    std::vector<std::vector<ImageTools::PlannedOp>> executed_;
    std::vector<std::function<void(Reports)>> runCompletions_;
    std::vector<std::vector<std::string>> trashed_;
    std::vector<std::function<void(int)>> trashCompletions_;
    std::vector<std::vector<std::string>> revealed_;
};

TEST_F(ImageToolsWindowTest, PreviewsEveryImageWithTheDefaults) {
    controller_->show(photos({"a.jpg", "b.jpg", "c.jpg"}));
    ASSERT_TRUE(controller_->window()->isVisible());
    EXPECT_EQ(controller_->window()->windowTitle().toStdString(), "Resize or Convert Images");
    ASSERT_EQ(controller_->tableModel()->rowCount(), 3);
    EXPECT_EQ(cell(0, "oldName"), "a.jpg");
    // The image is 4 by 3 pixels, yet the name carries 1920: it follows the chosen size, not the
    // size of the picture.
    EXPECT_EQ(cell(0, "newName"), "a-1920.jpg");
    EXPECT_EQ(cell(2, "status"), "Ready");
    EXPECT_EQ(cell(1, "path"), root());
    EXPECT_EQ(tone(1), ToolTone::label);
    EXPECT_EQ(status(),
              "3 images ready. Outputs are written next to the originals; the originals are left untouched.");
    EXPECT_EQ(controller_->executeButton()->text().toStdString(), "Resize Images");
    EXPECT_TRUE(controller_->executeButton()->isEnabled());
    EXPECT_FALSE(controller_->undoButton()->isEnabled());
    EXPECT_EQ(controller_->currentSettings(),
              (ImageTools::Settings{ImageTools::Mode::resize, 1920, ImageTools::Format::jpeg, 85}));

    // Each show replaces the previous list. The status has a singular form for one image, and an
    // empty list has its own message and leaves the button off.
    controller_->show(photos({"one.jpg"}));
    EXPECT_EQ(status(),
              "1 image ready. Outputs are written next to the originals; the originals are left untouched.");
    controller_->show({});
    EXPECT_EQ(status(), "No images were supplied.");
    EXPECT_FALSE(controller_->executeButton()->isEnabled());
}

TEST_F(ImageToolsWindowTest, WhatCannotBeProcessedIsLeftOutAndTheRestRuns) {
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    writeFile(path("notes.txt"), "text");
    auto paths = photos({"a.jpg"});
    paths.push_back(path("folder"));
    paths.push_back(path("gone.jpg"));
    paths.push_back(path("notes.txt"));
    controller_->show(paths);
    // Rows keep the order of the paths. A folder counts as missing just like a path that does not
    // exist, while an existing text file is reported as not being an image.
    EXPECT_EQ(cell(1, "status"), "Missing");
    EXPECT_EQ(cell(2, "status"), "Missing");
    EXPECT_EQ(cell(3, "status"), "Not an image");
    EXPECT_EQ(cell(1, "newName"), "");
    EXPECT_EQ(tone(1), ToolTone::red);
    EXPECT_EQ(tone(3), ToolTone::red);
    EXPECT_TRUE(controller_->executeButton()->isEnabled());
    EXPECT_EQ(status(),
              "1 image ready. Outputs are written next to the originals; the originals are left untouched.");

    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the run can be checked at once. Only the
    // usable image out of four paths reaches the executor.
    QCoreApplication::sendEvent(controller_->window(), &returnKey);
    ASSERT_EQ(executed_.size(), 1u);
    ASSERT_EQ(executed_[0].size(), 1u);
    EXPECT_EQ(executed_[0][0].source, path("a.jpg"));

    // Nothing left that could be processed: the button stays off and Process only says so.
    controller_->show({path("folder"), path("notes.txt")});
    EXPECT_FALSE(controller_->executeButton()->isEnabled());
    controller_->process();
    // The one run is still the one started by Return; calling process directly does not get past
    // the empty plan.
    EXPECT_EQ(executed_.size(), 1u);
    EXPECT_EQ(status(), "Resolve the preview before processing.");
}

TEST_F(ImageToolsWindowTest, ConvertingAPngAndAJpegToJpegConvertsThePng) {
    QImage png(4, 3, QImage::Format_ARGB32);
    png.fill(Qt::blue);
    ASSERT_TRUE(png.save(QString::fromStdString(path("shot.png")), "PNG"));
    auto paths = photos({"photo.jpg"});
    // Put in front, so the PNG is row 0 and the JPEG row 1.
    paths.insert(paths.begin(), path("shot.png"));
    controller_->show(paths);
    selectMode(1);
    EXPECT_EQ(cell(0, "newName"), "shot.jpg");
    EXPECT_EQ(cell(1, "status"), "Already that format");
    // Left out, not wrong.
    EXPECT_EQ(tone(1), ToolTone::secondary);
    EXPECT_EQ(status(),
              "1 image ready. Outputs are written next to the originals; the originals are left untouched.");
    ASSERT_TRUE(controller_->executeButton()->isEnabled());
    controller_->executeButton()->click();
    ASSERT_EQ(executed_.size(), 1u);
    // The JPEG still has its row in the table but gets no operation.
    ASSERT_EQ(executed_[0].size(), 1u);
    EXPECT_EQ(executed_[0][0].destination, path("shot.jpg"));
}

TEST_F(ImageToolsWindowTest, ModeAndFormatChooseTheRowsShownAndTheButtonTitle) {
    controller_->show(photos({"a.jpg", "b.jpg"}));
    EXPECT_TRUE(shown(controller_->sizeRow()));
    EXPECT_FALSE(shown(controller_->formatRow()));
    EXPECT_TRUE(shown(controller_->qualityRow()));

    selectMode(1);
    EXPECT_FALSE(shown(controller_->sizeRow()));
    EXPECT_TRUE(shown(controller_->formatRow()));
    EXPECT_TRUE(shown(controller_->qualityRow()));
    EXPECT_EQ(controller_->executeButton()->text().toStdString(), "Convert Images");
    // JPEG to JPEG changes nothing.
    EXPECT_EQ(cell(0, "status"), "Already that format");
    EXPECT_EQ(cell(0, "newName"), "");
    EXPECT_EQ(tone(0), ToolTone::secondary);
    EXPECT_FALSE(controller_->executeButton()->isEnabled());
    EXPECT_EQ(status(), "Nothing to do for these images with the current options.");

    // Index 1 is PNG, where the quality row is hidden. Index 2 is HEIC, which brings it back.
    controller_->formatPopup()->setCurrentIndex(1);
    EXPECT_FALSE(shown(controller_->qualityRow()));
    EXPECT_EQ(cell(1, "newName"), "b.png");
    EXPECT_TRUE(controller_->executeButton()->isEnabled());
    controller_->formatPopup()->setCurrentIndex(2);
    EXPECT_TRUE(shown(controller_->qualityRow()));
    EXPECT_EQ(cell(1, "newName"), "b.heic");

    // The format list still stands at HEIC, but resizing ignores it: the output stays a .jpg and
    // the operation says public.jpeg. Size index 0 is 640.
    selectMode(0);
    controller_->sizePopup()->setCurrentIndex(0);
    EXPECT_TRUE(shown(controller_->qualityRow()));
    EXPECT_EQ(cell(0, "newName"), "a-640.jpg");
    // The slider value has to reach both the label and the operation, where it is the last field.
    controller_->qualitySlider()->setValue(42);
    EXPECT_EQ(controller_->qualityLabel()->text().toStdString(), "42");
    controller_->process();
    ASSERT_EQ(executed_.size(), 1u);
    EXPECT_EQ(executed_[0][0],
              (ImageTools::PlannedOp{path("a.jpg"), path("a-640.jpg"), "public.jpeg", 640, 42}));
}

TEST_F(ImageToolsWindowTest, ARunCountsItsFailuresRevealsItsOutputsAndUndoTrashesThem) {
    std::vector<std::vector<std::string>> handedBack;
    controller_->show(photos({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}),
                      [&](const std::vector<std::string>& outputs) { handedBack.push_back(outputs); });
    controller_->process();
    ASSERT_EQ(executed_.size(), 1u);
    EXPECT_EQ(status(), "Processing 5 image(s)…");
    EXPECT_TRUE(controller_->isProcessing());
    EXPECT_FALSE(controller_->executeButton()->isEnabled());
    EXPECT_FALSE(controller_->undoButton()->isEnabled());
    // A second press while the run is under way starts nothing.
    controller_->process();
    EXPECT_EQ(executed_.size(), 1u);

    // Positions 1 and 3 are 2.jpg and 4.jpg, which leaves 5 - 2 = 3 created outputs.
    const auto reports = reportsFor(executed_[0], {1, 3});
    for (const auto& report : reports) {
        // Only the outputs of completed operations are put on disk. The preview made after the run
        // looks there and must find those names taken.
        if (report.completed)
            writeFile(report.destination, "made");
    }
    runCompletions_[0](reports);
    EXPECT_EQ(status(), "Created 3 of 5 image(s). 2 failed.");
    EXPECT_FALSE(controller_->isProcessing());
    EXPECT_TRUE(controller_->undoButton()->isEnabled());
    const std::vector<std::string> created{path("1-1920.jpg"), path("3-1920.jpg"), path("5-1920.jpg")};
    EXPECT_EQ(controller_->createdOutputs(), created);
    // All outputs are revealed in one call, and the same list goes to the callback given to show.
    // Failed ones are in neither.
    EXPECT_EQ(revealed_, std::vector<std::vector<std::string>>{created});
    EXPECT_EQ(handedBack, std::vector<std::vector<std::string>>{created});
    // The outputs now hold their names: another run would number its own.
    EXPECT_EQ(cell(0, "newName"), "1-1920 2.jpg");

    controller_->undo();
    ASSERT_EQ(trashed_, std::vector<std::vector<std::string>>{created});
    // The button goes off as soon as the request is sent, before the Trash has answered.
    EXPECT_FALSE(controller_->undoButton()->isEnabled());
    // The status takes its number from this completion. Only now is the list of created outputs
    // checked to be empty.
    trashCompletions_[0](3);
    EXPECT_EQ(status(), "Moved 3 output(s) to the Trash. Originals are unchanged.");
    EXPECT_TRUE(controller_->createdOutputs().empty());
    EXPECT_FALSE(controller_->undoButton()->isEnabled());
    // With nothing left to undo, a further call sends no second request.
    controller_->undo();
    EXPECT_EQ(trashed_.size(), 1u);
}

TEST_F(ImageToolsWindowTest, ARunThatCreatedNothingOffersNoUndo) {
    bool handedBack = false;
    controller_->show(photos({"a.jpg", "b.jpg"}),
                      [&](const std::vector<std::string>&) { handedBack = true; });
    controller_->process();
    // Every operation failed, so the run ends with its count but without revealing anything,
    // calling back or offering Undo.
    runCompletions_[0](reportsFor(executed_[0], {0, 1}));
    EXPECT_EQ(status(), "Created 0 of 2 image(s). 2 failed.");
    EXPECT_FALSE(controller_->undoButton()->isEnabled());
    EXPECT_TRUE(revealed_.empty());
    EXPECT_FALSE(handedBack);
}

TEST_F(ImageToolsWindowTest, ResultsOfAnEarlierShowAreDropped) {
    const auto first = photos({"a.jpg"});
    controller_->show(first);
    controller_->process();
    // The first run is still pending here. Showing other images ends the processing state at once,
    // so the new list can be run without waiting.
    controller_->show(photos({"b.jpg", "c.jpg"}));
    EXPECT_FALSE(controller_->isProcessing());
    EXPECT_TRUE(controller_->executeButton()->isEnabled());
    const std::string shownStatus = status();

    // The late report is a success, so without the check for an earlier show it would change the
    // status, enable Undo and reveal a file from the old list.
    runCompletions_[0](reportsFor(executed_[0], {}));
    EXPECT_EQ(status(), shownStatus);
    EXPECT_TRUE(controller_->createdOutputs().empty());
    EXPECT_FALSE(controller_->undoButton()->isEnabled());
    EXPECT_EQ(cell(0, "oldName"), "b.jpg");
    EXPECT_TRUE(revealed_.empty());

    // The same for an Undo still under way when the window is shown again.
    controller_->process();
    // This second run belongs to the list now shown, so its report counts and gives undo two
    // outputs, even though no files were written.
    runCompletions_[1](reportsFor(executed_[1], {}));
    controller_->undo();
    controller_->show(first);
    // The old request answers with 2 after the window has turned to a single image. Its message
    // about the Trash must not replace the new status.
    trashCompletions_[0](2);
    EXPECT_NE(status().find("1 image ready"), std::string::npos);
}

TEST_F(ImageToolsWindowTest, CloseOnlyHidesTheWindowAndTheControlsKeepTheirValues) {
    controller_->show(photos({"a.jpg"}));
    selectMode(1);
    // Index 3 is TIFF. Together with convert mode it must survive closing, which the name b.tiff
    // at the end proves: with the defaults it would be b-1920.jpg.
    controller_->formatPopup()->setCurrentIndex(3);
    controller_->closeButton()->click();
    EXPECT_FALSE(controller_->window()->isVisible());
    controller_->show(photos({"b.jpg"}));
    EXPECT_TRUE(controller_->window()->isVisible());
    EXPECT_EQ(cell(0, "newName"), "b.tiff");
}

} // namespace
} // namespace veltrip
