// Reading GNOME Files' selection through the clipboard, on an X desktop of the test's own: Xvfb,
// openbox, a session bus and the file manager started by the bus when it is first asked.
#include "InternAtom.h"
#include "XDesktop.h"

#include "EventCeiling.h"
#include "EventPump.h"
#include "FileManagerCall.h"
#include "GuiTest.h"

#include "VeltripDesktop/GlobalHotkeys.h"
#include "VeltripDesktop/X11FinderSelectionReader.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

    // The file manager opens a window on the item's folder with the item selected. (It opens one
    // window per item when given several, and those never finish loading.)
    static void showItem(const std::string& path) { testing::callFileManager("ShowItems", path); }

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
        EXPECT_TRUE(testing::pumpUntil([&] { return result.has_value(); }));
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
    ASSERT_TRUE(testing::pumpUntil([] {
        return X11FinderSelectionReader::fileManagerFrontWindow().has_value();
    })) << "GNOME Files showed no window";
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
    ASSERT_TRUE(testing::pumpUntil([&] { return other.isActiveWindow(); }));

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
    testing::callFileManager("ShowFolders", path("empty"));
    ASSERT_TRUE(
        testing::pumpUntil([] { return X11FinderSelectionReader::fileManagerFrontWindow().has_value(); }));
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
    testing::callFileManager("ShowFolders", path("empty"));
    ASSERT_TRUE(
        testing::pumpUntil([] { return X11FinderSelectionReader::fileManagerFrontWindow().has_value(); }));

    std::optional<FinderSelectionResult> result;
    reader_->read([&](FinderSelectionResult answer) { result = std::move(answer); });
    ASSERT_TRUE(testing::pumpUntil([&] { return result.has_value(); })) << "no answer before the bound";
    EXPECT_EQ(*result, FinderSelectionResult::selection({}));
    EXPECT_EQ(clipboardText(), "kept");

    // With a selection the same reader still reads it, from the window that shows it: until that
    // window is up, a read would bring the empty folder's back to the front.
    writeFile(path("full/a.txt"), "a");
    const auto emptyFolderWindow = X11FinderSelectionReader::fileManagerFrontWindow();
    showItem(path("full/a.txt"));
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return X11FinderSelectionReader::fileManagerFrontWindow() != emptyFolderWindow; }));
    ASSERT_TRUE(readUntilSelected({path("full/a.txt")}));
    EXPECT_EQ(clipboardText(), "kept");
}

// A stand-in for the file manager's window: on the copy keystroke it puts its file on the clipboard.
class CopyingWindow : public QWidget {
public:
    explicit CopyingWindow(QString file) : file_(std::move(file)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->matches(QKeySequence::Copy))
            return;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file_)});
        QGuiApplication::clipboard()->setMimeData(data);
    }

private:
    QString file_;
};

// Any key that reaches this window.
class KeyCountingWindow : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// No window manager runs: the test plays a slow one, which names the file manager's window active
// while the keyboard's focus is still on another window, and moves the focus only when asked.
class FinderSelectionReaderFocusTest : public testing::GuiTest {
protected:
    void beforeApplication() override {
        desktop_.emplace(testing::XDesktop::Options{.windowManager = false});
        ASSERT_TRUE(desktop_->ready()) << "Xvfb did not start (scripts/install-deps installs it)";
        // Qt looks for the accessibility bus on the session bus, as on a user's desktop.
        ASSERT_TRUE(desktop_->startSessionBus()) << "dbus-daemon did not start";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        manager_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(manager_), 0);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(manager_)).data->root;
    }
    void TearDown() override {
        reader_.reset();
        hotkeys_.reset();
        GuiTest::TearDown();
        if (manager_ != nullptr)
            xcb_disconnect(manager_);
    }

    // Takes the window manager's part: requests to activate a window now come to this connection.
    void becomeWindowManager() {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        ASSERT_EQ(xcb_request_check(manager_, xcb_change_window_attributes_checked(manager_, root_,
                                                                                   XCB_CW_EVENT_MASK, &mask)),
                  nullptr);
    }

    xcb_atom_t atom(const char* name) { return testing::internAtom(manager_, name); }

    void nameActive(xcb_window_t window) {
        xcb_change_property(manager_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(manager_);
    }

    void focus(xcb_window_t window) {
        xcb_set_input_focus(manager_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(manager_);
    }

    bool activationRequested(xcb_window_t window) {
        const xcb_atom_t request = atom("_NET_ACTIVE_WINDOW");
        bool requested = false;
        testing::pumpUntil([&] {
            while (auto* event = xcb_poll_for_event(manager_)) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                requested = requested || ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                                          message->type == request && message->window == window);
                std::free(event);
            }
            return requested;
        });
        return requested;
    }

    // Names the file manager's window active while the focus stays on `other`, then reads: the
    // reader asks for the file manager's activation. The answer arrives in result_.
    void readWhileTheFocusIsOn(KeyCountingWindow& other, CopyingWindow& fileManager) {
        fileManager.show();
        other.show();
        ASSERT_TRUE(testing::pumpUntil([&] { return fileManager.isVisible() && other.isVisible(); }));
        becomeWindowManager();
        focus(other.winId());
        ASSERT_TRUE(testing::pumpUntil([&] { return other.isActiveWindow(); }));
        nameActive(fileManager.winId());

        hotkeys_ = GlobalHotkeys::forApplication();
        const xcb_window_t target = fileManager.winId();
        reader_ = X11FinderSelectionReader::forApplication(
            *hotkeys_, [target] { return std::optional<std::uint32_t>(target); });
        reader_->read([this](FinderSelectionResult answer) { result_ = std::move(answer); });
        ASSERT_TRUE(activationRequested(target)) << "the reader took the window manager's word for it";
    }

    std::optional<testing::XDesktop> desktop_;
    xcb_connection_t* manager_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::unique_ptr<GlobalHotkeys> hotkeys_;
    std::unique_ptr<FinderSelectionReader> reader_;
    std::optional<FinderSelectionResult> result_;
};

TEST_F(FinderSelectionReaderFocusTest, TheCopyKeystrokeWaitsForTheFocusNotOnlyForTheWindowManagersWord) {
    const std::string file = path("a.txt");
    writeFile(file, "a");
    CopyingWindow fileManager(QString::fromStdString(file));
    KeyCountingWindow other;
    ASSERT_NO_FATAL_FAILURE(readWhileTheFocusIsOn(other, fileManager));
    EXPECT_EQ(other.keys, 0);
    focus(fileManager.winId());
    ASSERT_TRUE(testing::pumpUntil([&] { return result_.has_value(); }));
    EXPECT_EQ(*result_, FinderSelectionResult::selection({file}));
    EXPECT_EQ(other.keys, 0);
}

// A window manager that names the file manager active but never gives it the focus: once the wait
// for activation runs out, the selection is empty and the focused window got no keystroke.
TEST_F(FinderSelectionReaderFocusTest, AFileManagerThatNeverGetsTheFocusGetsNoKeystroke) {
    const std::string file = path("a.txt");
    writeFile(file, "a");
    CopyingWindow fileManager(QString::fromStdString(file));
    KeyCountingWindow other;
    ASSERT_NO_FATAL_FAILURE(readWhileTheFocusIsOn(other, fileManager));
    ASSERT_TRUE(testing::pumpUntil([&] { return result_.has_value(); }));
    EXPECT_EQ(*result_, FinderSelectionResult::selection({}));
    EXPECT_EQ(other.keys, 0);
    EXPECT_TRUE(other.isActiveWindow());
}

// An empty answer waits on for the file manager's late copy, to put the clipboard back after it; a
// copy another program makes meanwhile is not that, and stays.
TEST_F(FinderSelectionReaderFocusTest, AfterAnEmptyAnswerAnotherProgramsCopyStays) {
    // A file manager with nothing selected: it takes the keystroke, copies nothing and answers pings
    // as GTK does.
    const xcb_window_t fileManager = xcb_generate_id(manager_);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(manager_, XCB_COPY_FROM_PARENT, fileManager, root_, 0, 0, 200, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t ping = atom("_NET_WM_PING");
    xcb_change_property(manager_, XCB_PROP_MODE_REPLACE, fileManager, protocols, XCB_ATOM_ATOM, 32, 1, &ping);
    xcb_map_window(manager_, fileManager);
    focus(fileManager);
    nameActive(fileManager);
    int keys = 0;
    const auto answerPings = [&] {
        while (auto* event = xcb_poll_for_event(manager_)) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if ((event->response_type & 0x7F) == XCB_KEY_PRESS)
                ++keys;
            else if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->type == protocols &&
                     message->data.data32[0] == ping) {
                message->response_type = XCB_CLIENT_MESSAGE;
                message->window = root_;
                xcb_send_event(manager_, 0, root_,
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                               reinterpret_cast<const char*>(message));
                xcb_flush(manager_);
            }
            std::free(event);
        }
    };
    QGuiApplication::clipboard()->setText("kept");

    auto hotkeys = GlobalHotkeys::forApplication();
    auto reader = X11FinderSelectionReader::forApplication(
        *hotkeys, [&] { return std::optional<std::uint32_t>(fileManager); }, std::chrono::minutes(10));
    std::optional<FinderSelectionResult> result;
    reader->read([&](FinderSelectionResult answer) { result = std::move(answer); });
    ASSERT_TRUE(testing::pumpUntil([&] {
        answerPings();
        return result.has_value();
    }));
    EXPECT_EQ(*result, FinderSelectionResult::selection({}));
    EXPECT_GT(keys, 0);

    QGuiApplication::clipboard()->setText("theirs");
    bool handled = false;
    // Runs after what the clipboard's change set going.
    QTimer::singleShot(0, [&] { handled = true; });
    ASSERT_TRUE(testing::pumpUntil([&] { return handled; }));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "theirs");
}

} // namespace
} // namespace veltrip
