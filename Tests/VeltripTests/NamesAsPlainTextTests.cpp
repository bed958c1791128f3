// A name is shown as the text it is. Qt takes a label's or a tooltip's text for markup when it only
// looks like some, and a title's "&" for a mnemonic mark, so a preset named
// "EXIF date & <b>bold</b>" would show as "EXIF date & bold" in bold. Each window is opened on such
// names as a user would, and every text it shows is read as it is drawn.
#include "AppJobsTest.h"
#include "Fakes/FakeWindowServer.h"
#include "ShownText.h"
#include "StoredZipWriter.h"
#include "UserAttributes.h"

#include "Veltrip/Archives/ArchivesFeature.h"
#include "Veltrip/Archives/ExtractWindowController.h"
#include "Veltrip/CompareSync/CompareSyncFeature.h"
#include "Veltrip/CompareSync/CompareSyncWindowController.h"
#include "Veltrip/Destinations/DestinationManagerWindowController.h"
#include "Veltrip/Destinations/DestinationsFeature.h"
#include "Veltrip/Duplicates/DuplicateScanWindowController.h"
#include "Veltrip/Duplicates/DuplicatesFeature.h"
#include "Veltrip/FileJobs/TransferProgressWindowController.h"
#include "Veltrip/Images/ImageToolsWindowController.h"
#include "Veltrip/Images/ImagesFeature.h"
#include "Veltrip/Rename/BatchRenameWindowController.h"
#include "Veltrip/Rename/RenameFeature.h"
#include "Veltrip/Rename/SingleFileRenameWindowController.h"
#include "Veltrip/Settings/PreferencesWindowController.h"
#include "Veltrip/Settings/SettingsFeature.h"
#include "Veltrip/SetupHealth/SetupHealthFeature.h"
#include "Veltrip/SetupHealth/SetupHealthWindowController.h"
#include "Veltrip/SmartSelect/SmartSelectFeature.h"
#include "Veltrip/SmartSelect/SmartSelectWindowController.h"
#include "Veltrip/Tags/TagEditorWindowController.h"
#include "Veltrip/Tags/TagsFeature.h"
#include "Veltrip/Tidy/TidyFeature.h"
#include "Veltrip/Tidy/TidyWindowController.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <sys/stat.h>

namespace veltrip {
namespace {

using Verb = VTCommand::Verb;

// A preset's or a tag's name, and a file's: a file name holds no "/", and an open tag is markup too.
const std::string hostile = "EXIF date & <b>bold</b>";
// This is the start of hostile, up to its closing tag, so one search for it also finds a preset's
// or a tag's name that is shown in full.
const std::string hostileFile = "EXIF date & <b>bold";
// Covers the letters before the "&". Neither markup nor a mnemonic mark changes them, so they
// still turn up in a text that shows the rest of the name wrongly, such as "EXIF date & bold".
constexpr int markerLength = 9; // "EXIF date"

// Runs the app's delegate on names that look like markup. A test puts such a name on disk or in a
// stored list, opens a window on it with open(), waits for work the window started by itself, and
// then lets expectEveryNameShownAsItIs() read the result.
class NamesAsPlainTextTest : public testing::AppJobsTest {
protected:
    void SetUp() override {
        AppJobsTest::SetUp();
        // Handed over before a test opens its first window, so that WindowSpaceRepair has the fake
        // server and the manual clock from the start.
        WindowSpaceRepair::useServices(server_, clock_);
        // Tests put their files below this folder. A fatal failure in SetUp() keeps the test body
        // from running, so a missing folder is reported here and not as a puzzling failure later.
        ASSERT_EQ(::mkdir(path("in").c_str(), 0755), 0);
    }

    // Gives the command straight to the delegate, without a queue file. Presets are passed by
    // their stored id, such as "P1", not by their name, and a target is a path.
    void open(Verb verb, std::vector<std::string> paths, std::optional<std::string> target = std::nullopt,
              std::optional<std::string> renamePreset = std::nullopt,
              std::optional<std::string> syncPreset = std::nullopt) {
        // The optional texts are told apart by position alone: the target, then the rename preset,
        // then the sync preset. Two of them swapped would still compile.
        delegate().process(VTCommand(verb, std::move(paths), std::move(target), std::nullopt,
                                     std::move(renamePreset), std::move(syncPreset), std::nullopt, "CMD",
                                     Date::now()));
        // Comparing, scanning for duplicates and reading an archive are waited for separately in
        // their tests, by pumping the main queue until the window reports an end.
        finishJobs();
    }

    // Every window of the app, open or not, read as a person would see it.
    static void expectEveryNameShownAsItIs() {
        std::vector<testing::ShownText> texts;
        std::size_t namesSeen = 0;
        // Hidden windows are in this list too, so a test that needs its window open has to assert
        // that itself.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            for (auto& text : testing::shownTexts(window)) {
                // Adds one for a text that holds the marker, however often it occurs there. The
                // text is looked at before the next line moves it away.
                namesSeen += text.text.contains(QString::fromStdString(hostileFile).left(markerLength));
                texts.push_back(std::move(text));
            }
            for (const auto& label : testing::labelsGuessingMarkup(window))
                ADD_FAILURE() << "a label leaves Qt to guess whether its text is markup: " << label;
        }
        // With no name in sight the loop below would find nothing wrong and the test would pass
        // without having checked anything.
        EXPECT_GT(namesSeen, 0u) << "the name shows nowhere: nothing was checked";
        // The shorter name serves for presets and tags too. A text reading "EXIF date & bold"
        // holds the marker but not this whole name, which is how a swallowed tag comes to light.
        for (const auto& wrong : testing::misshown(texts, QString::fromStdString(hostileFile), markerLength))
            ADD_FAILURE() << "the name is not shown as it is in " << wrong;
    }

    std::shared_ptr<testing::FakeWindowServer> server_ = std::make_shared<testing::FakeWindowServer>();
    std::shared_ptr<ManualScheduler> clock_ = std::make_shared<ManualScheduler>();
};

TEST_F(NamesAsPlainTextTest, BatchRenameWithASavedPresetAndAFileOfThatName) {
    // Stored before the command is sent, because the command carries just the id "P1". The prefix
    // contains a "/", which no file name can hold; the test stops at the applied preset and runs
    // no rename.
    ASSERT_TRUE(RenamePresets::save({RenamePresets::RenamePreset(
        "P1", hostile, BatchRename::Transform::PrefixSuffix{hostile + " ", ""}, Date{}, Date{})}));
    const std::string file = path("in/" + hostileFile + ".txt");
    writeFile(file, "x");
    open(Verb::batchRename, {file}, std::nullopt, "P1");
    auto& window = delegate().rename().batchRenameWindowController();
    ASSERT_TRUE(window.window()->isVisible());
    EXPECT_EQ(window.statusText().toStdString(), "Applied preset \"" + hostile + "\".");
    expectEveryNameShownAsItIs();
}

// The preset carries both folders, so the command has neither paths nor a target. The name is in
// the preset, in the source folder and in the file inside it.
TEST_F(NamesAsPlainTextTest, CompareFoldersWithASavedPreset) {
    const std::string source = path("in/" + hostileFile);
    ASSERT_EQ(::mkdir(source.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(path("out").c_str(), 0755), 0);
    writeFile(source + "/" + hostileFile + ".txt", "x");
    ASSERT_TRUE(
        SyncPresets::save({SyncPresets::SyncPreset("S1", hostile, source, path("out"), Date{}, Date{})}));
    open(Verb::compareSync, {}, std::nullopt, std::nullopt, "S1");
    auto& window = delegate().compareSync().compareSyncWindowController();
    // The comparison outlasts open(), so its end is awaited here, for at most the ceiling. The
    // pump after it lets calls still queued run before the texts are read.
    ASSERT_TRUE(
        mainQueue_.pumpUntil([&] { return window.comparisonsRunning() == 0; }, testing::eventCeiling));
    mainQueue_.pump();
    expectEveryNameShownAsItIs();
}

TEST_F(NamesAsPlainTextTest, EditTagsOfATagAndAFileOfThatName) {
    // Tags are stored on the file itself. Where the file system under the test's root cannot keep
    // them, the test fails here and prints the reason.
    const auto problem = testing::userAttributeProblem(root());
    ASSERT_TRUE(problem.empty()) << problem;
    const std::string file = path("in/" + hostileFile + ".txt");
    writeFile(file, "x");
    // An empty result means the tag was written. A tag is not a file name, so it can be the full
    // name with its "/".
    ASSERT_EQ(TagStore().write(file, {hostile}), std::nullopt);
    open(Verb::editTags, {file});
    ASSERT_TRUE(delegate().tags().tagEditorWindowController().window()->isVisible());
    expectEveryNameShownAsItIs();
}

// Both commands take the folder as their target and select no paths. The first window is not
// closed, so the final check reads the two together.
TEST_F(NamesAsPlainTextTest, TidyAndSelectMatchingOfAFolderOfThatName) {
    const std::string folder = path("in/" + hostileFile);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    writeFile(folder + "/" + hostileFile + ".txt", "x");
    open(Verb::tidyFolder, {}, folder);
    ASSERT_TRUE(delegate().tidy().tidyWindowController().window()->isVisible());
    open(Verb::smartSelect, {}, folder);
    ASSERT_TRUE(delegate().smartSelect().smartSelectWindowController().window()->isVisible());
    expectEveryNameShownAsItIs();
}

TEST_F(NamesAsPlainTextTest, RenameOfAFileOfThatName) {
    // This path is a folder; the file to rename lies inside it under the same name with ".txt"
    // added, so the name occurs twice in the path.
    const std::string file = path("in/" + hostileFile);
    ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);
    writeFile(file + "/" + hostileFile + ".txt", "x");
    open(Verb::singleFileRename, {file + "/" + hostileFile + ".txt"});
    auto& window = delegate().rename().singleFileRenameWindowController();
    ASSERT_TRUE(window.window()->isVisible());
    // Runs with the proposed name left as it is, so that the window's answer to this is read as
    // well.
    window.executeRename();
    expectEveryNameShownAsItIs();
}

// The notice after a move, the Activity History and the Destinations window name the file and
// the folder.
TEST_F(NamesAsPlainTextTest, AMoveItsNoticeHistoryAndDestinations) {
    const std::string folder = path(hostileFile);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string file = path("in/" + hostileFile + ".txt");
    writeFile(file, "x");
    ASSERT_TRUE(Favorites::saveRecords({Favorites::Destination::make("F1", hostile, folder)}));
    open(Verb::moveToFavorite, {file}, folder);
    // The final check also reads hidden windows, so this line is what proves that the notice came
    // up.
    ASSERT_TRUE(delegate().jobSteps().resultHUDWindowController().isVisible());
    delegate().activity().activityHistoryWindowController().showWindow();
    delegate().destinations().destinationManagerWindowController().showWindow();
    expectEveryNameShownAsItIs();
}

TEST_F(NamesAsPlainTextTest, TheProgressPanelOfAFileOfThatName) {
    // Built without the delegate; the check still finds it, since it walks the application's
    // top-level widgets. The paths are mere text here, and no such files exist.
    TransferProgressWindowController panel;
    panel.begin("copy", [] {});
    panel.update("copy",
                 FileOpExecutor::Progress{FileOpExecutor::Progress::Phase::running, 0, 1, 0, 10,
                                          path(hostileFile + ".txt"), path("out/" + hostileFile + ".txt")});
    // What the panel would draw at its next paint.
    EXPECT_NE(panel.detailText().find(hostileFile), std::string::npos) << panel.detailText();
    expectEveryNameShownAsItIs();
}

TEST_F(NamesAsPlainTextTest, FindDuplicatesExtractAndImagesOfFilesOfThatName) {
    const std::string folder = path("in/" + hostileFile);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // Both files get the same content, so that the scan has a pair of duplicates to list.
    writeFile(folder + "/" + hostileFile + ".txt", "same");
    writeFile(folder + "/" + hostileFile + " 2.txt", "same");
    open(Verb::duplicateScan, {}, folder);
    auto& duplicates = delegate().duplicates().duplicateScanWindowController();
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return !duplicates.statusText().startsWith("Scanning "); },
                                     testing::eventCeiling));

    testing::StoredZipWriter().add(hostileFile + ".txt", "x").write(path("in/" + hostileFile + ".zip"));
    open(Verb::archiveExtract, {path("in/" + hostileFile + ".zip")}, folder);
    auto& extract = delegate().archives().extractWindowController();
    // An empty status line counts as unfinished too. Otherwise the wait could end before reading
    // had begun.
    ASSERT_TRUE(mainQueue_.pumpUntil(
        [&] { return !extract.statusLine().isEmpty() && !extract.statusLine().startsWith("Reading"); },
        testing::eventCeiling));

    QImage image(8, 8, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before it is saved. The ".png" suffix
    // selects the format.
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(QString::fromStdString(folder + "/" + hostileFile + ".png")));
    open(Verb::imageTools, {folder + "/" + hostileFile + ".png"});
    ASSERT_TRUE(delegate().images().imageToolsWindowController().window()->isVisible());
    expectEveryNameShownAsItIs();
}

// What no test above fills with a name is still held to it: no label of any window leaves Qt to
// guess whether its text is markup, so a name that later reaches it shows as it is.
TEST_F(NamesAsPlainTextTest, NoLabelOfAnyWindowGuessesWhetherItsTextIsMarkup) {
    AppDelegate& app = delegate();
    // The results are dropped: these calls are here so that the windows exist before the loop
    // below looks for them. A window added to the app needs a line here to be covered.
    app.rename().batchRenameWindowController();
    app.rename().singleFileRenameWindowController();
    app.compareSync().compareSyncWindowController();
    app.duplicates().duplicateScanWindowController();
    app.tags().tagEditorWindowController();
    app.archives().extractWindowController();
    app.images().imageToolsWindowController();
    app.smartSelect().smartSelectWindowController();
    app.tidy().tidyWindowController();
    app.activity().activityHistoryWindowController();
    app.destinations().destinationManagerWindowController();
    app.settings().prefsWindowController();
    app.setupHealth().setupHealthWindowController();
    app.jobSteps().resultHUDWindowController();
    std::size_t labels = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        labels += static_cast<std::size_t>(window->findChildren<QLabel*>().size());
        for (const auto& label : testing::labelsGuessingMarkup(window))
            ADD_FAILURE() << label;
    }
    // A lower bound that makes the test fail if the windows were not built or held hardly any
    // labels.
    EXPECT_GT(labels, 50u);
}

} // namespace
} // namespace veltrip
