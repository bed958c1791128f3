// The Shelf beside GNOME Files on a real X11 desktop the test starts itself: Xvfb, openbox, a
// session bus of its own and nautilus in the temporary home, started by a FileManager1 ShowFolders
// call as a desktop would. The app runs in this process on the desktop's event loop.
#include "AppOnDesktopTest.h"
#include "AppProcess.h"

#include "Veltrip/Shelf/QtShelfPanel.h"

#include "VeltripCore/Channel/Preferences.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace veltrip {
namespace {

using namespace std::chrono_literals;
using Position = ShelfDockGeometry::Position;

class ShelfOnDesktopTest : public testing::AppOnDesktopTest {
protected:
    void start(const testing::XDesktop::Options& options) {
        std::filesystem::create_directories(path("A"));
        std::filesystem::create_directories(path("B"));
        startApp(options, testing::XDesktop::FileManager::gnomeFiles);
    }
    void TearDown() override {
        delegate_.reset();
        if (busStarted_) {
            // Nautilus leaves with the bus and the display; ask first so it ends cleanly.
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall("org.gnome.Nautilus",
                                                                              "/org/gnome/Nautilus",
                                                                              "org.gtk.Actions", "Activate")
                                               << QString("quit") << QVariantList() << QVariantMap());
        }
        AppOnDesktopTest::TearDown();
    }

    // The file manager's front window and the frame the user sees, y-up.
    std::optional<Rect> finderFrame() {
        auto& locator = shelf().finderWindowLocator();
        const auto window = locator.focusedFinderAXWindow();
        if (!window)
            return std::nullopt;
        const auto bounds = host_->frame(*window);
        return bounds ? locator.appKitFrameFromTopLeftBounds(*bounds) : std::nullopt;
    }
    bool dockedRightOfFinder() {
        const auto frame = finderFrame();
        return frame && shelf().panel().isVisible() &&
               std::abs(shelf().panel().frame().x - (frame->maxX() + 8)) < 1;
    }
    std::string run(const std::string& command) {
        return testing::runProcess({"/bin/sh", "-c", command}).output;
    }
    std::string frontWindowId() {
        return std::to_string(*shelf().finderWindowLocator().focusedFinderAXWindow());
    }
};

TEST_F(ShelfOnDesktopTest, DocksBesideGnomeFilesFollowsHidesReturnsAndMovesIntoItsFolder) {
    start({});
    const std::string staged = path("staged.txt");
    writeFile(staged, "staged");
    showFolder(path("A"));
    ASSERT_TRUE(testing::pumpUntil([&] { return finderFrame().has_value(); }))
        << "GNOME Files showed no window";
    // Where the window manager put it, the Shelf might find no room on its right.
    const std::string window = frontWindowId();
    run("xdotool windowsize " + window + " 600 400 windowmove " + window + " 40 60");
    ASSERT_TRUE(testing::pumpUntil([&] { return finderFrame() && finderFrame()->width < 700; }));

    delegate_->process(VTCommand(VTCommand::Verb::addToShelf, {staged}, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt, "CMD", Date::now()));
    ASSERT_TRUE(testing::pumpUntil([&] { return dockedRightOfFinder(); }));
    ASSERT_TRUE(testing::pumpUntil([&] {
        const auto& destination = shelf().model().activeDestination();
        return destination && destination->path == path("A");
    })) << "the Shelf never learnt folder A";
    // Its texts name the program that owns the file-manager service.
    EXPECT_EQ(shelf().model().fileManager(), FileManagerName{"GNOME Files"});

    // An EWMH move through the window manager.
    const Rect before = *finderFrame();
    run("xdotool windowmove " + window + " 240 200");
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return finderFrame() && finderFrame()->x != before.x && dockedRightOfFinder(); }));

    run("xdotool windowminimize " + window);
    ASSERT_TRUE(testing::pumpUntil([&] { return !shelf().panel().isVisible(); }));
    EXPECT_TRUE(shelf().isWaitingForFinder());
    run("xdotool windowactivate " + window);
    ASSERT_TRUE(testing::pumpUntil([&] { return dockedRightOfFinder(); }));

    // A window on folder B comes to the front; the Shelf goes with it and takes its folder.
    showFolder(path("B"));
    ASSERT_TRUE(testing::pumpUntil([&] {
        const auto& destination = shelf().model().activeDestination();
        return destination && destination->path == path("B");
    })) << "the Shelf never took folder B";
    const std::string windowB = frontWindowId();
    ASSERT_NE(windowB, window);
    run("xdotool windowsize " + windowB + " 600 400 windowmove " + windowB + " 100 100");
    ASSERT_TRUE(testing::pumpUntil([&] { return dockedRightOfFinder() && finderFrame()->width < 700; }));

    shelf().model().onMoveHere();
    ASSERT_TRUE(testing::pumpUntil([&] { return exists(path("B/staged.txt")); }));
    EXPECT_FALSE(exists(staged));
    ASSERT_TRUE(testing::pumpUntil([&] { return shelf().model().items().empty(); }));
}

// The window system's own word on the panel's size and place, as a user's tools read it.
std::optional<QRect> xGeometry(std::uint32_t window) {
    const std::string output =
        testing::runProcess({"/usr/bin/xdotool", "getwindowgeometry", std::to_string(window)}).output;
    int x = 0, y = 0, width = 0, height = 0;
    const auto position = output.find("Position: ");
    const auto geometry = output.find("Geometry: ");
    if (position == std::string::npos || geometry == std::string::npos ||
        std::sscanf(output.c_str() + position, "Position: %d,%d", &x, &y) != 2 ||
        std::sscanf(output.c_str() + geometry, "Geometry: %dx%d", &width, &height) != 2)
        return std::nullopt;
    return QRect(x, y, width, height);
}

// The empty tab and the collapsed rail are 44 wide on the screen, right against the window's edge,
// not widened past their place over the file manager's sidebar.
TEST_F(ShelfOnDesktopTest, TheEmptyTabAndTheCollapsedRailAreFortyFourPixelsWideBesideTheWindow) {
    start({.screens = {"1600x1000x24"}});
    showFolder(path("A"));
    ASSERT_TRUE(testing::pumpUntil([&] { return finderFrame().has_value(); }))
        << "GNOME Files showed no window";
    const std::string window = frontWindowId();
    run("xdotool windowsize " + window + " 700 500 windowmove " + window + " 450 120");
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return finderFrame() && finderFrame()->width < 800 && finderFrame()->x > 300; }));
    auto* panel = dynamic_cast<QtShelfPanel*>(&shelf().panel());
    ASSERT_NE(panel, nullptr);

    const std::string staged[] = {path("one.txt"), path("two.txt")};
    for (const std::string& file : staged)
        writeFile(file, file);
    struct Case {
        Position position;
        bool staged;
    };
    for (const Case& c : {Case{Position::left, false}, Case{Position::left, true},
                          Case{Position::right, false}, Case{Position::right, true}}) {
        SCOPED_TRACE(std::string(toString(c.position)) + (c.staged ? " rail" : " tab"));
        if (c.staged)
            shelf().model().add({staged[0], staged[1]});
        else
            shelf().model().clear();
        shelf().model().setCollapsed(c.staged);
        Preferences::setShelfPosition(c.position);
        shelf().applyPositionPreference();
        shelf().showShelf(std::nullopt, false);
        const double height =
            c.staged ? ShelfDockGeometry::contentHeight(2, false, 0, shelf().model().showsDestinationLine())
                     : 76;
        std::optional<QRect> seen;
        const bool placed = testing::pumpUntil([&] {
            const auto frame = finderFrame();
            seen = xGeometry(static_cast<std::uint32_t>(panel->winId()));
            if (!frame || !seen)
                return false;
            const int x = c.position == Position::left ? int(frame->minX()) - 8 - 44 : int(frame->maxX()) + 8;
            return *seen == QRect(x, 1000 - int(frame->maxY()), 44, int(height));
        });
        EXPECT_TRUE(placed) << "the window system has the Shelf at " << (seen ? seen->x() : -1) << ","
                            << (seen ? seen->y() : -1) << " " << (seen ? seen->width() : -1) << "x"
                            << (seen ? seen->height() : -1);
    }
}

} // namespace
} // namespace veltrip
