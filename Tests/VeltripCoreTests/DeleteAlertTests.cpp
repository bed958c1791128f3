/*
 * Checks the alerts around permanent deletion and the reading of their answer. makeConfirmation
 * words the question for one or several items, and confirmed accepts the index of the Delete
 * button and nothing else tried here. firstProtectedPath looks for an item that must not be
 * deleted, and makeRefusal words the message for such a path.
 */
#include "VeltripCore/FileOps/DeleteAlert.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

// Numbering starts at 1, so file11.txt is the first name beyond the ten that the alert lists.
std::vector<std::string> numberedPaths(int count) {
    std::vector<std::string> paths;
    for (int i = 1; i <= count; ++i)
        paths.push_back("/home/u/Work/file" + std::to_string(i) + ".txt");
    return paths;
}

TEST(DeleteAlert, OneItemIsNamedInTheSingleForm) {
    const Alert alert = DeleteAlert::makeConfirmation({"/home/u/Work/report.pdf"});
    EXPECT_EQ(alert.style, Alert::Style::critical);
    EXPECT_EQ(alert.messageText, "Permanently delete “report.pdf”?");
    EXPECT_EQ(
        alert.informativeText,
        "This can’t be undone. It won’t be moved to the Trash - it is removed immediately.\n\nreport.pdf");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Delete", "Cancel"}));
}

TEST(DeleteAlert, ReturnPressesNothingAndEscapeCancels) {
    const Alert alert = DeleteAlert::makeConfirmation(numberedPaths(2));
    // Without a default button the Return key cannot start a deletion that has no undo; Delete has
    // to be chosen explicitly.
    EXPECT_EQ(alert.defaultButton, std::nullopt);
    ASSERT_EQ(alert.escapeButton, std::optional<std::size_t>(1));
    // Escape gives index 1, which is Cancel. A missing answer also counts as not confirmed, so
    // closing the dialog deletes nothing.
    EXPECT_FALSE(DeleteAlert::confirmed(alert.escapeButton));
    EXPECT_FALSE(DeleteAlert::confirmed(std::nullopt));
    EXPECT_TRUE(DeleteAlert::confirmed(0));
}

TEST(DeleteAlert, ListsTenNamesThenCountsTheRest) {
    struct Case {
        int count;
        std::string message;
        std::string tail;
    };
    // Ten items fit exactly and get no summary line. With twelve, the list stops after file10.txt
    // and the last line counts the other 2.
    const Case cases[] = {
        {2, "Permanently delete 2 items?", "file1.txt\nfile2.txt"},
        {10, "Permanently delete 10 items?", "file9.txt\nfile10.txt"},
        {12, "Permanently delete 12 items?", "file9.txt\nfile10.txt\n…and 2 more"},
    };
    for (const auto& each : cases) {
        const Alert alert = DeleteAlert::makeConfirmation(numberedPaths(each.count));
        EXPECT_EQ(alert.messageText, each.message);
        EXPECT_TRUE(alert.informativeText.starts_with("This can’t be undone. They won’t be moved to the "
                                                      "Trash - they are removed immediately.\n\nfile1.txt\n"))
            << each.count;
        EXPECT_TRUE(alert.informativeText.ends_with(each.tail)) << alert.informativeText;
        // This matters for the case of twelve: the eleventh name must be counted but not listed.
        EXPECT_EQ(alert.informativeText.find("file11.txt"), std::string::npos);
    }
}

// The slash is dropped before the last part is taken; otherwise the name between the quotes would
// be empty.
TEST(DeleteAlert, NamesAFolderGivenWithATrailingSlash) {
    EXPECT_EQ(DeleteAlert::makeConfirmation({"/home/u/Old/"}).messageText, "Permanently delete “Old”?");
}

TEST(DeleteAlert, FindsTheFirstProtectedPathOfTheSelection) {
    const std::string home = "/home/u";
    // One protected item anywhere in the selection is enough. The home folder is second here and
    // is returned instead of the later "/usr", so the selection order decides which path is
    // reported.
    EXPECT_EQ(DeleteAlert::firstProtectedPath({"/home/u/a.txt", "/home/u", "/usr"}, home),
              std::optional<std::string>("/home/u"));
    // Protection covers the home folder itself and does not extend to the files and folders inside
    // it.
    EXPECT_EQ(DeleteAlert::firstProtectedPath({"/home/u/a.txt", "/home/u/Work"}, home), std::nullopt);
    EXPECT_EQ(DeleteAlert::firstProtectedPath({}, home), std::nullopt);
}

TEST(DeleteAlert, RefusalNamesTheItemAndSaysNothingWasDeleted) {
    const Alert alert = DeleteAlert::makeRefusal("/home/u");
    EXPECT_EQ(alert.style, Alert::Style::warning);
    EXPECT_EQ(alert.messageText, "Can’t permanently delete “u”");
    EXPECT_EQ(alert.informativeText, "For safety, Veltrip won’t permanently delete a system folder, a home "
                                     "folder, or a disk. Nothing was deleted.");
    // A single button leaves no way to go on with the deletion from this alert.
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK"}));
}

} // namespace
} // namespace veltrip
