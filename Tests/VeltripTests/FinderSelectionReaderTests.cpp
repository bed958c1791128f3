// Reading GNOME Files' selection through the clipboard, on an X desktop of the test's own: Xvfb,
// openbox, a session bus and the file manager started by the bus when it is first asked.
#include "XDesktop.h"

#include "EventCeiling.h"
#include "EventPump.h"
#include "GuiTest.h"

#include "VeltripDesktop/GlobalHotkeys.h"
#include "VeltripDesktop/X11FinderSelectionReader.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <optional>

namespace veltrip {
namespace {

using Strings = std::vector<std::string>;

class FinderSelectionReaderTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        desktop_.emplace();
        ASSERT_TRUE(desktop_->ready())
            << "Xvfb or openbox did not start (scripts/install-deps installs them)";
        ASSERT_TRUE(desktop_->startSessionBus()) << "dbus-daemon did not start";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_.emplace();
        hotkeys_ = GlobalHotkeys::forApplication();
        reader_ = X11FinderSelectionReader::forApplication(*hotkeys_);
    }
    void TearDown() override {
        reader_.reset();
        hotkeys_.reset();
        application_.reset();
        TempHome::TearDown();
    }

    bool pumpUntil(const std::function<bool()>& done) {
        return testing::pumpUntil(done, testing::eventCeilingMilliseconds);
    }

    // The file manager opens a window on the item's folder with the item selected. (It opens one
    // window per item when given several, and those never finish loading.)
    static void showItem(const std::string& path) {
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                           "org.freedesktop.FileManager1", "ShowItems");
        call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString()} << QString();
        QDBusConnection::sessionBus().call(call, QDBus::Block, testing::eventCeilingMilliseconds);
    }

    // Reads until the file manager's window has loaded its folder and shows `selected`.
    // An empty answer comes at once, so the reads are bounded by time, not by their number.
    bool readUntilSelected(const Strings& selected) {
        const auto deadline = std::chrono::steady_clock::now() + testing::eventCeiling;
        while (std::chrono::steady_clock::now() < deadline) {
            if (readSelection().paths == selected)
                return true;
        }
        return false;
    }

    FinderSelectionResult readSelection() {
        std::optional<FinderSelectionResult> result;
        reader_->read([&](FinderSelectionResult answer) { result = std::move(answer); });
        EXPECT_TRUE(pumpUntil([&] { return result.has_value(); }));
        return result.value_or(FinderSelectionResult::error(0, "no answer"));
    }

    static std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

    std::optional<testing::XDesktop> desktop_;
    std::optional<testing::QtTestApp> application_;
    std::unique_ptr<GlobalHotkeys> hotkeys_;
    std::unique_ptr<FinderSelectionReader> reader_;
};

TEST_F(FinderSelectionReaderTest, ReadsTheSelectedFilesAndPutsTheClipboardBack) {
    const Strings files{path("work/a.txt"), path("work/b c.txt"), path("work/ü.txt")};
    for (const auto& file : files)
        writeFile(file, "x");
    showItem(files[0]);
    ASSERT_TRUE(pumpUntil([] { return X11FinderSelectionReader::fileManagerFrontWindow().has_value(); }))
        << "GNOME Files showed no window";
    ASSERT_TRUE(readUntilSelected({files[0]}));
    constexpr std::uint32_t controlL = 0xffe3, a = 0x61;
    desktop_->typeChord({controlL, a});

    auto* earlier = new QMimeData;
    earlier->setText("earlier text");
    earlier->setData("application/x-veltrip-test", QByteArray("\x00\x01\xFF", 3));
    QGuiApplication::clipboard()->setMimeData(earlier);
    // Another window is active: the file manager's is brought forward before the keystroke.
    QWidget other;
    other.setWindowTitle("Other");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return other.isActiveWindow(); }));

    const auto result = readSelection();
    EXPECT_EQ(result.errorNumber, std::nullopt);
    Strings sorted = result.paths;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, files);
    EXPECT_EQ(clipboardText(), "earlier text");
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("application/x-veltrip-test"),
              QByteArray("\x00\x01\xFF", 3));
}

TEST_F(FinderSelectionReaderTest, NoFileManagerWindowOrNoSelectionIsAnEmptySelection) {
    QGuiApplication::clipboard()->setText("kept");
    EXPECT_EQ(readSelection(), FinderSelectionResult::selection({}));

    writeFile(path("empty/.hidden"), "");
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowFolders");
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path("empty"))).toString()} << QString();
    QDBusConnection::sessionBus().call(call, QDBus::Block, testing::eventCeilingMilliseconds);
    ASSERT_TRUE(pumpUntil([] { return X11FinderSelectionReader::fileManagerFrontWindow().has_value(); }));
    const auto result = readSelection();
    EXPECT_EQ(result.errorNumber, std::nullopt);
    EXPECT_EQ(result.paths, Strings{});
    EXPECT_EQ(clipboardText(), "kept");
}

// A window that answers its ping has handled the copy keystroke by then: with nothing selected the
// answer comes at once, not when the bound for a slow file manager runs out (here longer than the
// test would wait).
TEST_F(FinderSelectionReaderTest, AnEmptySelectionIsKnownOnceTheWindowAnswersItsPing) {
    reader_ = X11FinderSelectionReader::forApplication(
        *hotkeys_, X11FinderSelectionReader::fileManagerFrontWindow, std::chrono::minutes(10));
    QGuiApplication::clipboard()->setText("kept");
    writeFile(path("empty/.hidden"), "");
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowFolders");
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path("empty"))).toString()} << QString();
    QDBusConnection::sessionBus().call(call, QDBus::Block, 60000);
    ASSERT_TRUE(pumpUntil([] { return X11FinderSelectionReader::fileManagerFrontWindow().has_value(); }));

    std::optional<FinderSelectionResult> result;
    reader_->read([&](FinderSelectionResult answer) { result = std::move(answer); });
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); })) << "no answer before the bound";
    EXPECT_EQ(*result, FinderSelectionResult::selection({}));
    EXPECT_EQ(clipboardText(), "kept");

    // With a selection the same reader still reads it.
    writeFile(path("full/a.txt"), "a");
    showItem(path("full/a.txt"));
    ASSERT_TRUE(readUntilSelected({path("full/a.txt")}));
    EXPECT_EQ(clipboardText(), "kept");
}

} // namespace
} // namespace veltrip
