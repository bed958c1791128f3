/*
 * Follows a transfer window through begin, update, cancel and orderOut, reading its texts, button
 * state and bar after each step. One controller serves several jobs in turn, so begin has to clear
 * what the previous job left behind. The bar is also measured in rendered pixels, and the
 * placement arithmetic is checked on plain rectangles without a window.
 */
#include "Veltrip/FileJobs/TransferProgressWindowController.h"

#include "VeltripDesktop/HudPlacement.h"

#include "QtTestApp.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using FileOpExecutor::Progress;
using Phase = Progress::Phase;

class TransferProgressWindow : public ::testing::Test {
protected:
    // As a member, app is built before a test body creates its controller and destroyed after it,
    // the order widgets need.
    testing::QtTestApp app;
};

TEST_F(TransferProgressWindow, ShowsTheJobAndCancelsOnce) {
    TransferProgressWindowController controller;
    EXPECT_FALSE(controller.window().isVisible());

    int cancelled = 0;
    controller.begin("copy", [&] { ++cancelled; });
    EXPECT_TRUE(controller.window().isVisible());
    EXPECT_EQ(controller.titleText(), "Copy in progress");
    EXPECT_EQ(controller.detailText(), "Preparing…");
    EXPECT_EQ(controller.byteText(), "");

    // The detail line takes just the file name from the source path. The sizes count 1024 bytes to
    // a KB, so 2048 reads as 2 KB.
    controller.update("copy",
                      Progress{Phase::running, 0, 1, 0, 2048, "/src/Holiday.mov", "/dst/Holiday.mov"});
    EXPECT_EQ(controller.detailText(), "0 of 1 item - Holiday.mov");
    EXPECT_EQ(controller.byteText(), "0 bytes of 2 KB");

    auto* cancel = controller.window().findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    cancel->click(); // disabled by the first click
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(controller.cancelEnabled());
    EXPECT_EQ(controller.titleText(), "Cancelling…");

    // Progress may still arrive after the cancel. It moves the bar, 1024 of 2048 bytes being 0.5,
    // but must not put the running title back.
    controller.update("copy", Progress{Phase::running, 0, 1, 1024, 2048, "/src/Holiday.mov", std::nullopt});
    EXPECT_EQ(controller.titleText(), "Cancelling…");
    EXPECT_DOUBLE_EQ(controller.barFraction(), 0.5);

    controller.orderOut();
    EXPECT_FALSE(controller.window().isVisible());

    // A new job enables the button again and replaces the cancelling title.
    controller.begin("move", [] {});
    EXPECT_TRUE(controller.cancelEnabled());
    EXPECT_EQ(controller.titleText(), "Move in progress");
}

TEST_F(TransferProgressWindow, TheBarShowsAtLeastADotForAnyProgress) {
    TransferProgressWindowController controller;
    controller.begin("copy", [] {});
    const auto accentPixels = [&](double fraction) {
        // Going back to 0 of 1000 first gives each measurement the same start. No byte counts are
        // sent, so the bar can only follow the item counts.
        controller.update("copy", Progress{Phase::running, 0, 1000, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt});
        controller.update("copy", Progress{Phase::running, int(fraction * 1000), 1000, std::nullopt,
                                           std::nullopt, std::nullopt, std::nullopt});
        QImage image = controller.window().grab().toImage();
        const QColor accent = QApplication::palette().color(QPalette::Highlight);
        // One pixel row across the bar is enough, since the filled length is what counts. The row
        // is measured up from the bottom edge.
        const int y = controller.window().height() - 21 - 3;
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A tolerance below 8 per channel lets slight colour differences from rendering still
            // count as accent.
            if (std::abs(pixel.red() - accent.red()) < 8 && std::abs(pixel.green() - accent.green()) < 8 &&
                std::abs(pixel.blue() - accent.blue()) < 8)
                ++count;
        }
        return count;
    };
    EXPECT_EQ(accentPixels(0), 0);
    // 0.001 becomes 1 of 1000 items. On a bar under 1000 pixels wide its true share is less than
    // one pixel, so 4 to 6 pixels prove a minimum length, while 0 above must draw nothing.
    EXPECT_GE(accentPixels(0.001), 4);
    EXPECT_LE(accentPixels(0.001), 6);
    EXPECT_GT(accentPixels(0.5), 150);
}

TEST(HudPlacement, TopRightCornerOfTheVisibleArea) {
    // The margin is 22 on both sides: x = 0 + 1200 - 360 - 22 = 818 and y = 0 + 22. The second
    // case has an area that does not start at zero: 1920 + 1280 - 390 - 22 = 2788 and 30 + 22 =
    // 52.
    EXPECT_EQ(HudPlacement::topRightOrigin(QRect(0, 0, 1200, 800), QSize(360, 104)), QPoint(818, 22));
    EXPECT_EQ(HudPlacement::topRightOrigin(QRect(1920, 30, 1280, 994), QSize(390, 132)), QPoint(2788, 52));
}

} // namespace
} // namespace veltrip
