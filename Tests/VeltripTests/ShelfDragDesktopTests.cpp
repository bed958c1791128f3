// Drags between the Shelf card and other processes on an X desktop of the test's own: the pointer
// moves through XTest, so the window system and the other side's drag code are the real ones. The
// card is shown in a window of this process, whose event loop the test turns while a drag runs.
#include "ShelfViewTest.h"
#include "XDesktop.h"

#include "EventPump.h"
#include "ProgramPaths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QRect>
#include <QUrl>
#include <QWindow>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace veltrip {
namespace {

class ShelfDragDesktopTest : public testing::ShelfViewTest {
protected:
    // The desktop starts with the fixture, before the application, so that the application opens it.
    ShelfDragDesktopTest() { ::setenv("QT_QPA_PLATFORM", "xcb", 1); }
    void SetUp() override {
        ShelfViewTest::SetUp();
        ASSERT_TRUE(desktop_.ready()) << "Xvfb or openbox did not start (scripts/install-deps installs them)";
    }

    // The window system's events and the app's main queue, until `done` or the bound.
    bool pumpUntil(const std::function<bool()>& done, int milliseconds = 30000) {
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

    // Drags with the pointer while this thread keeps serving the window system: the drag may run a
    // loop of its own inside an event handler here, so the pointer moves on a thread.
    bool drag(QPoint from, QPoint to, const std::function<bool()>& done) {
        std::atomic<bool> released = false;
        std::thread hand([&] {
            desktop_.dragPointer(from.x(), from.y(), to.x(), to.y());
            released = true;
        });
        const bool finished = pumpUntil([&] { return released && done(); });
        hand.join();
        return finished;
    }

    // The other process's window, started with `arguments`, once it can take the pointer.
    std::optional<QRect> startPeer(const std::vector<std::string>& arguments) {
        const std::string ready = path("drag-peer-" + std::to_string(++sources_));
        std::vector<std::string> command = {VELTRIP_DRAG_PEER, ready, "900", "300"};
        command.insert(command.end(), arguments.begin(), arguments.end());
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

    testing::XDesktop desktop_;
    int sources_ = 0;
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
    ASSERT_TRUE(drag(row, peer->center(), [&] { return exists(drops); })) << "nothing was dropped";
    EXPECT_EQ(readFile(drops),
              QUrl::fromLocalFile(QString::fromStdString(staged)).toEncoded().toStdString() + "\r\n");
    EXPECT_TRUE(exists(staged));
    EXPECT_EQ(paths(), std::vector<std::string>{staged});
    EXPECT_TRUE(logged("shelf drag: session ended op=1 active=true"));
    EXPECT_TRUE(
        logged("shelf drag: completion operation=copy remove=[] keep=[\"" + staged + "\"] ambiguous=[]"));
}

TEST_F(ShelfDragDesktopTest, ARowDraggedIntoGnomeFilesIsCopiedIntoItsFolderAndStaysOnTheShelf) {
    ASSERT_TRUE(desktop_.startSessionBus()) << "dbus-daemon did not start";
    const std::string staged = file("notes.txt");
    std::filesystem::create_directories(path("dest"));
    model().add({staged});
    showCard();

    // A connection of the test's own: the application's default one may have been made, and kept, before
    // this bus existed.
    const QString busName = QStringLiteral("drag-test");
    QDBusMessage show =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowFolders");
    show << QStringList{QUrl::fromLocalFile(QString::fromStdString(path("dest"))).toString()} << QString();
    QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), busName)
        .call(show, QDBus::Block, 60000);
    QDBusConnection::disconnectFromBus(busName);
    const std::string found = testing::runProcess({"/usr/bin/timeout", "60", "xdotool", "search", "--sync",
                                                   "--onlyvisible", "--class", "org.gnome.Nautilus"})
                                  .output;
    const std::string window = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window.empty()) << "GNOME Files showed no window";
    // Beside the card, so that the drop lands on the empty folder view.
    testing::runProcess({"/usr/bin/xdotool", "windowsize", "--sync", window, "600", "400", "windowmove",
                         "--sync", window, "560", "120"});

    const QPoint row = onScreen(*table().viewport(), rowPoint(0));
    // The copy is made under its own name and filled after, so it counts once its bytes are there.
    ASSERT_TRUE(drag(row, QPoint(860, 340), [&] { return readFile(path("dest/notes.txt")) == "notes.txt"; }))
        << "GNOME Files copied nothing";
    EXPECT_TRUE(exists(staged));
    EXPECT_EQ(paths(), std::vector<std::string>{staged});
    EXPECT_TRUE(
        logged("shelf drag: completion operation=copy remove=[] keep=[\"" + staged + "\"] ambiguous=[]"));
}

} // namespace
} // namespace veltrip
