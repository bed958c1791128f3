/*
 * Sends the two rename verbs through the app delegate and checks what they log, which window they
 * open and which sources that window holds. A command goes in by sendRename, and the result is
 * read back from the controllers that the delegate's rename feature hands out. The second test
 * carries on through the executor to the file on disk, then closes the window to see which paths
 * are revealed.
 */
#include "AppJobsTest.h"

#include "Veltrip/Rename/BatchRenameWindowController.h"
#include "Veltrip/Rename/RenameFeature.h"
#include "Veltrip/Rename/SingleFileRenameWindowController.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace veltrip {
namespace {

class RenameFeatureTest : public testing::AppJobsTest {
protected:
    void sendRename(VTCommand::Verb verb, std::vector<std::string> paths, std::optional<std::string> preset) {
        delegate().process(VTCommand(verb, std::move(paths), std::nullopt, std::nullopt, std::move(preset),
                                     std::nullopt, std::nullopt, "CMD", Date::now()));
    }
};

TEST_F(RenameFeatureTest, CommandsWithoutPathsAreIgnoredAndTheOthersOpenTheirWindows) {
    sendRename(VTCommand::Verb::batchRename, {}, std::nullopt);
    sendRename(VTCommand::Verb::singleFileRename, {}, std::nullopt);
    EXPECT_TRUE(logged("batchRename: no selected paths, ignored"));
    EXPECT_TRUE(logged("singleFileRename: no path, ignored"));

    writeFile(path("a.txt"), "a");
    writeFile(path("b.txt"), "b");
    // The slash after b.txt must not survive: the last source is compared with the plain path.
    sendRename(VTCommand::Verb::batchRename, {path("a.txt"), path("b.txt") + "/"}, std::nullopt);
    EXPECT_TRUE(logged("batchRename: preview 2 selected item(s) preset=-"));
    BatchRenameWindowController& batch = delegate().rename().batchRenameWindowController();
    EXPECT_TRUE(batch.window()->isVisible());
    EXPECT_EQ(batch.sources().back().path, path("b.txt"));

    // A second command goes to the same controller and replaces its sources, so the count drops
    // from 2 to 1 instead of growing to 3. The preset also decides the mode, which is find here.
    sendRename(VTCommand::Verb::batchRename, {path("a.txt")}, "com.veltrip.builtin.screenshot");
    EXPECT_TRUE(logged("batchRename: preview 1 selected item(s) preset=com.veltrip.builtin.screenshot"));
    EXPECT_EQ(&delegate().rename().batchRenameWindowController(), &batch);
    EXPECT_EQ(batch.sources().size(), 1u);
    EXPECT_EQ(batch.mode(), BatchRenameWindowController::Mode::find);

    // c.txt is never created, which does not matter because only the first path is taken up.
    sendRename(VTCommand::Verb::singleFileRename, {path("b.txt"), path("a.txt"), path("c.txt")},
               std::nullopt);
    EXPECT_TRUE(logged("singleFileRename: 3 paths supplied, renaming the first only"));
    EXPECT_TRUE(logged("singleFileRename: " + path("b.txt")));
    EXPECT_EQ(delegate().rename().singleFileRenameWindowController().path(), path("b.txt"));
}

TEST_F(RenameFeatureTest, ABatchRunsThroughTheExecutorAndClosingRevealsTheItemsUnderTheirNewNames) {
    writeFile(path("a.txt"), "a");
    sendRename(VTCommand::Verb::batchRename, {path("a.txt")}, std::nullopt);
    BatchRenameWindowController& batch = delegate().rename().batchRenameWindowController();
    batch.setMode(BatchRenameWindowController::Mode::prefix);
    batch.prefixField()->setText("x-");
    batch.executeRename();
    EXPECT_TRUE(exists(path("x-a.txt")));
    EXPECT_TRUE(logged("KW_OP batchRename completed " + path("a.txt") + " -> " + path("x-a.txt")));
    EXPECT_TRUE(logged("KW_OP batchRename DONE 1/1 completed"));

    batch.cancel();
    // Pending events run before the reveals are read, so a reveal put off to the event loop while
    // closing is counted too.
    QCoreApplication::processEvents();
    // The reveal names x-a.txt and not a.txt, since the old path no longer exists after the
    // rename.
    ASSERT_EQ(workspace_.reveals().size(), 1u);
    EXPECT_EQ(workspace_.reveals()[0], (std::vector<std::string>{path("x-a.txt")}));
}

} // namespace
} // namespace veltrip
