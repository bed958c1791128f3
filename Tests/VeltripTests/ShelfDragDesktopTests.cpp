// Drags between the Shelf card and other processes on an X desktop of the test's own: the pointer
// moves through XTest, so the window system and the other side's drag code are the real ones. The
// card is shown in a window of this process, whose event loop the test turns while a drag runs.
#include "NamedCase.h"
#include "ShelfViewTest.h"
#include "XDesktop.h"

#include "EventCeiling.h"
#include "EventPump.h"
#include "ProgramPaths.h"

#include "VeltripDesktop/FileManagerWindowTitle.h"
#include "VeltripPlatform/FileSystem.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <thread>

namespace veltrip {
namespace {

using testing::PrintTo;

class ShelfDragDesktopTest : public testing::ShelfViewTest {
protected:
    // The desktop starts with the fixture, before the application, so that the application opens it.
    // The application talks to the session bus as on a user's desktop, so the bus is there first.
    void beforeApplication() override {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        busStarted_ = desktop_.startSessionBus(fileManager_);
    }
    void SetUp() override {
        ShelfViewTest::SetUp();
        ASSERT_TRUE(desktop_.ready()) << "Xvfb or openbox did not start (scripts/install-deps installs them)";
        ASSERT_TRUE(busStarted_) << "dbus-daemon did not start";
    }

    // The window system's events and the app's main queue, until `done` or the bound.
    bool pumpUntil(const std::function<bool()>& done, int milliseconds = testing::eventCeilingMilliseconds) {
        return testing::pumpUntil(done, milliseconds, [this] { mainQueue_.pump(); });
    }
    // The card in a window at the left of the screen, once the server has put it there.
    void showCard() {
        const std::string window = std::to_string(view().winId());
        testing::runProcess({"/usr/bin/xdotool", "windowmove", "--sync", window, "20", "40"});
        ASSERT_TRUE(pumpUntil([&] { return view().windowHandle()->isExposed(); }));
    }
    // A point of a widget of the card on the screen.
    QPoint onScreen(const QWidget& widget, QPoint point) {
        const QPoint inWindow = widget.mapTo(&view(), point);
        const auto [x, y] = desktop_.toScreen(view().winId(), inWindow.x(), inWindow.y());
        return {x, y};
    }
    QPoint cardCentre() { return onScreen(view(), view().rect().center()); }

    // Drags with the pointer while this thread keeps serving the window system, letting go once the
    // pointer shows that the target takes the drop, as a person does; then serves it until `done`.
    // The hand moves on a thread: the other side's drag may run a loop of its own inside an event
    // handler here.
    bool drag(QPoint from, QPoint to, const std::function<bool()>& done) {
        std::atomic<bool> released = false;
        std::atomic<bool> shown = false;
        std::thread hand([&] {
            shown = desktop_.dragPointer(from.x(), from.y(), to.x(), to.y(),
                                         [this] { return desktop_.pointerCursor() == "dnd-copy"; });
            released = true;
        });
        // The hand waits up to a ceiling for the pointer's sign before it lets go; the end comes after.
        const bool finished =
            pumpUntil([&] { return released && done(); }, 2 * testing::eventCeilingMilliseconds);
        hand.join();
        EXPECT_TRUE(shown) << "the pointer never showed that the target takes the drop";
        // Said as it happens, so that a run stopped from outside still shows how far the drags got.
        std::cerr << "drag to (" << to.x() << ", " << to.y() << "): " << (shown ? "taken" : "not taken")
                  << ", " << (finished ? "done" : "not done") << std::endl;
        return finished;
    }

    // The other process's window, started with `arguments`, once it can take the pointer.
    std::optional<QRect> startPeer(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {VELTRIP_DRAG_PEER, "READY", "900", "300"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return startWindow(command);
    }
    // A program that writes its window's frame to the file its argument READY names, once shown.
    std::optional<QRect> startWindow(std::vector<std::string> command) {
        const std::string ready = path("window-" + std::to_string(++windows_));
        std::replace(command.begin(), command.end(), std::string("READY"), ready);
        desktop_.run(command);
        if (!pumpUntil([&] { return exists(ready); }))
            return std::nullopt;
        std::ifstream frame(ready);
        int x = 0, y = 0, width = 0, height = 0;
        frame >> x >> y >> width >> height;
        return QRect(x, y, width, height);
    }

    std::string pngFile(const std::string& name) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        writeFile(path(name), bytes.toStdString());
        return path(name);
    }

    // A file manager showing an empty folder "dest" beside the card, started on the test's own bus;
    // the point in its folder view where drops land.
    QPoint showFileManager(const std::vector<std::string>& command, const std::string& windowClass) {
        std::filesystem::create_directories(path("dest"));
        std::vector<std::string> started = command;
        started.push_back(path("dest"));
        desktop_.run(started);
        const std::string seconds = std::to_string(testing::eventCeilingMilliseconds / 1000);
        const std::string found = testing::runProcess({"/usr/bin/timeout", seconds, "xdotool", "search",
                                                       "--sync", "--onlyvisible", "--class", windowClass})
                                      .output;
        const std::string window = found.substr(0, found.find('\n'));
        EXPECT_FALSE(window.empty()) << command.front() << " showed no window";
        std::cerr << command.front() << " window: " << window << std::endl;
        testing::runProcess({"/usr/bin/xdotool", "windowsize", "--sync", window, "600", "400", "windowmove",
                             "--sync", window, "560", "120"});
        return {560 + 380, 120 + 220};
    }

    // A row dragged into the file manager ten times in a row is copied there each time, and then
    // a GTK program's drag still lands in the same window.
    void dragTenTimesThenFromGtk(const std::vector<std::string>& fileManager,
                                 const std::string& windowClass) {
        const std::string staged = file("notes.txt");
        model().add({staged});
        showCard();
        const QPoint folder = showFileManager(fileManager, windowClass);
        const std::string copy = path("dest/notes.txt");
        const auto copied = [&] {
            // Filled under its own name and given its times last, so it counts once those are there.
            struct stat original {
            }, made{};
            return readFile(copy) == "notes.txt" && ::stat(staged.c_str(), &original) == 0 &&
                   ::stat(copy.c_str(), &made) == 0 && made.st_mtim.tv_sec == original.st_mtim.tv_sec;
        };
        for (int attempt = 1; attempt <= 10; ++attempt) {
            SCOPED_TRACE("drag " + std::to_string(attempt));
            const QPoint row = onScreen(*table().viewport(), rowPoint(0));
            ASSERT_TRUE(drag(row, folder, copied)) << "nothing was copied";
            ASSERT_TRUE(pumpUntil([&] {
                return countInLog("shelf drag: completion operation=copy remove=[] keep=[\"" + staged +
                                  "\"] ambiguous=[]") == attempt;
            })) << "the drop was not reported as a copy";
            ASSERT_EQ(::unlink(copy.c_str()), 0);
        }
        const auto lines = testing::logMessages();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.starts_with("shelf drag: session ended op=1 active=");
                                }),
                  10);
        EXPECT_EQ(paths(), std::vector<std::string>{staged});

        const std::string other = file("other.txt");
        const auto source = startWindow({VELTRIP_GTK_DRAG_SOURCE, "READY", "100", "600", other});
        ASSERT_TRUE(source) << "the GTK program did not show its window";
        EXPECT_TRUE(drag(source->center(), folder, [&] {
            return readFile(path("dest/other.txt")) == "other.txt";
        })) << "the file manager no longer takes a drop from another program";
    }

    static int countInLog(const std::string& line) {
        const auto lines = testing::logMessages();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    testing::XDesktop desktop_;
    // What the session bus starts for org.freedesktop.FileManager1.
    testing::XDesktop::FileManager fileManager_ = testing::XDesktop::FileManager::gnomeFiles;
    bool busStarted_ = false;
    int windows_ = 0;
};

TEST_F(ShelfDragDesktopTest, AnotherProgramDropsAFileWithItsImageThenAnImageAlone) {
    const std::string staged = file("report.txt");
    const std::string png = pngFile("red.png");
    const std::string droppedImages = path("home/.local/share/Veltrip/Dropped Images");
    showCard();

    // A file with a picture of it: the file is staged and the picture is left alone.
    auto source = startPeer({"--url", staged, "--png", png});
    ASSERT_TRUE(source) << "the other program did not show its window";
    ASSERT_TRUE(drag(source->center(), cardCentre(), [&] { return !model().items().empty(); }))
        << "nothing reached the Shelf";
    EXPECT_EQ(paths(), std::vector<std::string>{staged});
    EXPECT_TRUE(logged("shelf drop native: performDragOperation paths=[\"" + staged + "\"] image=true"));
    EXPECT_FALSE(std::filesystem::exists(droppedImages));
    EXPECT_FALSE(view().isDropTarget());

    // The picture alone is stored as a file of its own, which is staged.
    source = startPeer({"--png", png});
    ASSERT_TRUE(source) << "the other program did not show its window";
    ASSERT_TRUE(drag(source->center(), cardCentre(), [&] { return model().items().size() == 2; }))
        << "the image did not reach the Shelf";
    const std::string stored = paths()[1];
    EXPECT_EQ(std::filesystem::path(stored).parent_path(), droppedImages);
    EXPECT_EQ(std::filesystem::path(stored).extension(), ".png");
    EXPECT_EQ(readFile(stored), readFile(png));
    EXPECT_TRUE(logged("shelf drop native: saved dropped image " + stored));
}

TEST_F(ShelfDragDesktopTest, ARowDraggedIntoAnotherProgramArrivesAsItsFileAndStaysOnTheShelf) {
    const std::string staged = file("notes.txt");
    model().add({staged});
    showCard();
    const std::string drops = path("drops");
    const auto peer = startPeer({"--drops", drops});
    ASSERT_TRUE(peer) << "the other program did not show its window";

    // The other program reads the list once the drop has happened, after the drag has ended here.
    const QPoint row = onScreen(*table().viewport(), rowPoint(0));
    ASSERT_TRUE(drag(row, peer->center(), [&] {
        return exists(drops) && logged("shelf drag: session ended op=1 active=true");
    })) << "nothing was dropped";
    EXPECT_EQ(readFile(drops),
              QUrl::fromLocalFile(QString::fromStdString(staged)).toEncoded().toStdString() + "\r\n");
    EXPECT_TRUE(exists(staged));
    EXPECT_EQ(paths(), std::vector<std::string>{staged});
    EXPECT_TRUE(logged("shelf drag: session ended op=1 active=true"));
    EXPECT_TRUE(
        logged("shelf drag: completion operation=copy remove=[] keep=[\"" + staged + "\"] ambiguous=[]"));
}

TEST_F(ShelfDragDesktopTest, ARowDroppedOnATargetThatTurnsItDownIsNotACopy) {
    const std::string staged = file("notes.txt");
    model().add({staged});
    showCard();
    const std::string drops = path("drops");
    const auto peer = startPeer({"--refuse-drops", drops});
    ASSERT_TRUE(peer) << "the other program did not show its window";

    const QPoint row = onScreen(*table().viewport(), rowPoint(0));
    ASSERT_TRUE(drag(row, peer->center(), [&] {
        return logged("shelf drag: session ended op=0 active=true");
    })) << "the drag did not end as turned down";
    EXPECT_TRUE(exists(drops)) << "the target never got the drop it turned down";
    EXPECT_TRUE(logged("shelf drag: completion operation=cancelled remove=[] keep=[\"" + staged +
                       "\"] ambiguous=[]"));
    EXPECT_EQ(
        countInLog("shelf drag: completion operation=copy remove=[] keep=[\"" + staged + "\"] ambiguous=[]"),
        0);
    EXPECT_EQ(paths(), std::vector<std::string>{staged});
}

// Dolphin asks what to do with a drop in a menu of its own, after the drop has finished and been
// reported as a copy (the drag offers no more). A person picks from it with its keys: "Copy Here"
// (c) ten times, then "Move Here" (m), which moves the file though the drag offered a copy.
class ShelfDragIntoDolphinTest : public ShelfDragDesktopTest {
protected:
    ShelfDragIntoDolphinTest() { fileManager_ = testing::XDesktop::FileManager::dolphin; }

    // Dolphin's drop menu, a window of its own beside its main window.
    static bool dropMenuShown() {
        const std::string found =
            testing::runProcess({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "dolphin"}).output;
        return std::count(found.begin(), found.end(), '\n') > 1;
    }
    // Drags the first row into the folder and answers Dolphin's menu with `key` once it takes the
    // keys, until `done`. The input focus stays on the card the drag started from, so a key reaches
    // the menu only through its keyboard grab, which it takes some time after it is mapped: a key
    // typed in between goes to the card and the menu waits for good.
    bool dragAndChoose(QPoint folder, std::uint32_t key, const std::function<bool()>& done) {
        bool chosen = false;
        const QPoint row = onScreen(*table().viewport(), rowPoint(0));
        return drag(row, folder, [&] {
            if (!chosen && dropMenuShown() && desktop_.keyboardGrabbed()) {
                desktop_.typeChord({key});
                chosen = true;
            }
            return chosen && done();
        });
    }
};

TEST_F(ShelfDragIntoDolphinTest, CopiedTenTimesThenMovedByItsMenuTheRowFollowsTheFile) {
    const std::string staged = file("notes.txt");
    model().add({staged});
    showCard();
    // Below the middle of the view: Dolphin lays its "Folder is empty" label over the middle of an
    // empty folder, and the label takes no drops (how wide it is depends on the font).
    const QPoint folder = showFileManager({"dolphin", "--new-window"}, "dolphin") + QPoint(50, 110);
    // The Shelf stands for the folder of the window beside it, as it does when it follows Dolphin.
    model().updateDestination(ShelfHerePolicy::Destination(path("dest"), "dest"));
    const std::string copy = path("dest/notes.txt");
    for (int attempt = 1; attempt <= 10; ++attempt) {
        SCOPED_TRACE("drag " + std::to_string(attempt));
        ASSERT_TRUE(dragAndChoose(folder, 'c', [&] {
            return readFile(copy) == "notes.txt" &&
                   countInLog("shelf drag: completion operation=copy remove=[] keep=[\"" + staged +
                              "\"] ambiguous=[]") == attempt;
        })) << "nothing was copied";
        EXPECT_TRUE(exists(staged));
        ASSERT_EQ(::unlink(copy.c_str()), 0);
        ASSERT_TRUE(pumpUntil([&] { return !dropMenuShown(); }));
    }
    EXPECT_EQ(paths(), std::vector<std::string>{staged});

    // Moved by Dolphin's own Move Here: the row follows the file instead of showing it missing.
    ASSERT_TRUE(dragAndChoose(folder, 'm', [&] { return !exists(staged) && readFile(copy) == "notes.txt"; }))
        << "Dolphin did not move the file";
    ASSERT_TRUE(pumpUntil([&] {
        model().refreshMissingItems();
        return paths() == std::vector<std::string>{copy};
    })) << "the row did not follow the file";
    EXPECT_TRUE(model().missingItemIDs().empty());
    EXPECT_TRUE(logged("shelf drag: the target moved " + staged + " to " + copy + "; the row follows it"));
}

// The Shelf stands for no folder here: the row follows Dolphin's "Move Here" into the folder that the
// window it was dropped on names in its title, found by the Shelf itself after the drop.
TEST_F(ShelfDragIntoDolphinTest, MovedByItsMenuTheRowFollowsTheFileIntoTheWindowItWasDroppedOn) {
    writeFile(path("home/.config/dolphinrc"), "[General]\nShowFullPathInTitlebar=true\n");
    const std::string staged = file("notes.txt");
    model().add({staged});
    std::vector<std::uint32_t> asked;
    model().folderOfWindow = [&](std::uint32_t window) {
        asked.push_back(window);
        std::string title =
            testing::runProcess({"/usr/bin/xdotool", "getwindowname", std::to_string(window)}).output;
        title = title.substr(0, title.find('\n'));
        return FileManagerWindowTitle::read(FileManagerKind::dolphin, title, FileSystem::isDirectory).folder;
    };
    showCard();
    const QPoint folder = showFileManager({"dolphin", "--new-window"}, "dolphin") + QPoint(50, 110);
    const std::string moved = path("dest/notes.txt");
    ASSERT_TRUE(dragAndChoose(folder, 'm', [&] { return !exists(staged) && readFile(moved) == "notes.txt"; }))
        << "Dolphin did not move the file";
    EXPECT_TRUE(pumpUntil([&] { return paths() == std::vector<std::string>{moved}; }))
        << "the row did not follow the file";
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(model().missingItemIDs().empty());
    EXPECT_TRUE(logged("shelf drag: dropped into " + path("dest")));
    EXPECT_TRUE(logged("shelf drag: the target moved " + staged + " to " + moved + "; the row follows it"));
}

struct FileManagerCase {
    const char* name;
    testing::XDesktop::FileManager fileManager;
    std::vector<std::string> command;
    const char* windowClass;
};

class ShelfDragIntoFileManagerTest : public ShelfDragDesktopTest,
                                     public ::testing::WithParamInterface<FileManagerCase> {
protected:
    ShelfDragIntoFileManagerTest() { fileManager_ = GetParam().fileManager; }
};

TEST_P(ShelfDragIntoFileManagerTest, ARowDraggedInTenTimesIsCopiedEachTimeAndTheFileManagerStillTakesDrops) {
    dragTenTimesThenFromGtk(GetParam().command, GetParam().windowClass);
}

INSTANTIATE_TEST_SUITE_P(
    ShelfDragDesktop, ShelfDragIntoFileManagerTest,
    ::testing::Values(
        FileManagerCase{"GnomeFiles",
                        testing::XDesktop::FileManager::gnomeFiles,
                        {"nautilus", "--new-window"},
                        "org.gnome.Nautilus"},
        FileManagerCase{"Nemo", testing::XDesktop::FileManager::nemo, {"nemo", "--no-desktop"}, "Nemo"},
        FileManagerCase{"Thunar", testing::XDesktop::FileManager::thunar, {"thunar"}, "Thunar"}),
    testing::CaseName{});

} // namespace
} // namespace veltrip
