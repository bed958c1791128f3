// What assistive technology does, the app sees: on an X desktop of the test's own with the
// accessibility bus, a client drives the app over AT-SPI as a screen reader or an automation tool
// does (find a window and a control by role and name, run its action, set its text) and the test
// looks for the effect where it lives: the stored setting, the log, the keyboard grabs, the tags on
// disk, the Shelf's items.
#include "AppProcess.h"
#include "AtSpiClient.h"
#include "EventCeiling.h"
#include "EventPump.h"
#include "QtTestApp.h"
#include "RecordingWorkspace.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFolderChooser.h"
#include "TempHome.h"
#include "UserAttributes.h"
#include "XDesktop.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Shuttle/ShuttleHotkeys.h"
#include "VeltripDesktop/QtAlertPresenter.h"
#include "VeltripDesktop/QtPasteboard.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"
#include "VeltripPlatform/TagStore.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <fstream>
#include <optional>

namespace veltrip {
namespace {

using Strings = std::vector<std::string>;
using Object = testing::AtSpiClient::Object;
using State = testing::AtSpiClient::State;

constexpr int ceilingMs = testing::eventCeilingMilliseconds;

// Another program on the display, holding Control+Alt and a letter as its own shortcut.
class OtherClient {
public:
    // A connection of its own makes this a separate client to the X server, which refuses a key
    // grab only when a different client already holds the same combination.
    explicit OtherClient(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {}
    // Disconnecting also releases the grabs this client holds, so no explicit ungrab is needed.
    ~OtherClient() { xcb_disconnect(connection_); }

    // The X error code, 0 when the keys are now held by this client.
    int grab(char letter) {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        // For Latin letters the keysym equals the character code, so a cast is enough. The list of
        // keycodes is allocated for the caller, so the first code is copied out before the list is
        // freed.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(letter));
        const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // The checked request and the wait for its result make this a round trip: when it returns,
        // the server has already granted or refused the grab. A combination held by another client
        // comes back as BadAccess, code 10.
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_grab_key_checked(connection_, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                              code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const int status = error != nullptr ? error->error_code : 0;
        std::free(error);
        return status;
    }

private:
    xcb_connection_t* connection_;
};

// Runs the real app delegate and the accessibility client in one process and on one thread.
// Whatever waits for the app must therefore keep both the main queue and Qt's event loop turning,
// which turn and pumpUntil do.
class AccessibilityDesktopTest : public testing::TempHome {
protected:
    // The order matters: the display and both buses come first, then the environment variables,
    // then the Qt application that reads them as it starts, then the app, and last the client that
    // looks at it.
    void SetUp() override {
        TempHome::SetUp();
        desktop_.emplace();
        ASSERT_TRUE(desktop_->ready())
            << "Xvfb or openbox did not start (scripts/install-deps installs them)";
        ASSERT_TRUE(desktop_->startSessionBus()) << "dbus-daemon did not start";
        ASSERT_TRUE(desktop_->startAccessibilityBus());
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        application_.emplace();
        // The bus having been launched does not mean its name is registered yet, so the test waits
        // for the name before it expects Qt to join.
        ASSERT_TRUE(pumpUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.a11y.Bus").value();
        })) << "the accessibility bus did not start (scripts/install-deps installs at-spi2-core)";
        ASSERT_TRUE(pumpUntil([] { return QAccessible::isActive(); }))
            << "Qt did not join the accessibility bus";
        // Alerts, folder choices and workspace calls go to test doubles, so no real dialog holds
        // up a test and what the app asked to reveal can be read back.
        AppServices services{mainQueue_, scheduler_, alerts_, folders_, workspace_, pasteboard_};
        services.finderHost = FinderHost::forSession();
        delegate_ = std::make_unique<AppDelegate>(QStringList{}, services);
        // The client is given turn to call while it waits for answers: the app that has to answer
        // runs on this same thread and would otherwise never get to reply.
        client_ = std::make_unique<testing::AtSpiClient>([this] { turn(); });
        ASSERT_TRUE(client_->connected());
    }
    // Takes things down in the reverse order of SetUp. The delegate must go before the Qt
    // application because widgets may not outlive it; the desktop stays until the fixture itself
    // is destroyed.
    void TearDown() override {
        client_.reset();
        delegate_.reset();
        application_.reset();
        ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        TempHome::TearDown();
    }

    // One step of the app's life: work queued for the main queue first, then the Qt events
    // pending, for at most about 20 ms so that a steady stream of events cannot hold the caller.
    void turn() {
        mainQueue_.pump();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Waits for a condition while the main queue is pumped along with the events. False means that
    // the ceiling passed first, so callers assert on the result.
    bool pumpUntil(const std::function<bool()>& done) {
        return testing::pumpUntil(done, ceilingMs, [this] { mainQueue_.pump(); });
    }

    // The app's window of that title, as the accessibility bus shows it.
    std::optional<Object> window(const QString& title) {
        std::optional<Object> found;
        // The tree is read afresh on each try, since a window appears on the bus only some turns
        // after the app was asked for it. Only direct children of an application are compared;
        // with two windows of one title the later one wins. The result is empty if none turns up
        // in time.
        pumpUntil([&] {
            for (const Object& application : client_->applications()) {
                for (const Object& child : client_->children(application)) {
                    if (client_->name(child) == title)
                        found = child;
                }
            }
            return found.has_value();
        });
        return found;
    }

    // Builds a command as if it had just been received: the optional parts are left out, and the
    // date is the current time.
    VTCommand command(VTCommand::Verb verb, std::vector<std::string> paths) {
        return VTCommand(verb, std::move(paths), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt, "CMD", Date::now());
    }

    // Declared first and so destroyed last, after the members that may still use the display. It
    // and the application are optionals because SetUp has to choose the moment each one starts.
    std::optional<testing::XDesktop> desktop_;
    std::optional<testing::QtTestApp> application_;
    PumpedMainQueue mainQueue_;
    ManualScheduler scheduler_;
    testing::ScriptedAlertPresenter alerts_;
    testing::ScriptedFolderChooser folders_;
    testing::RecordingWorkspace workspace_;
    QtPasteboard pasteboard_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<testing::AtSpiClient> client_;
};

TEST_F(AccessibilityDesktopTest, TogglingTheShuttleSwitchStoresItGrabsTheKeysAndNotesAKeyHeldElsewhere) {
    OtherClient other(desktop_->display());
    // Ctrl+Alt+D has to be taken before the switch is turned on: the first client to grab a
    // combination keeps it, so the app can then get only A and S, hence the two hotkeys in the log
    // line below.
    ASSERT_EQ(other.grab('d'), 0);
    delegate_->process(command(VTCommand::Verb::showPreferences, {}));
    const auto settings = window("Settings");
    ASSERT_TRUE(settings) << "no Settings window on the accessibility bus";
    const QString title = "Enable keyboard shuttle (Ctrl+Alt+A / S / D)";
    const auto box = client_->find(*settings, "check box", title);
    ASSERT_TRUE(box);
    EXPECT_FALSE(client_->has(*box, State::checked));

    // The check box may offer its action as Toggle or as Press, so the test picks whichever is
    // there and prints the whole list if running it fails.
    const QStringList actions = client_->actions(*box);
    ASSERT_TRUE(client_->act(*box, actions.contains("Toggle") ? "Toggle" : "Press"))
        << actions.join(", ").toStdString();
    // This line reports the outcome of the registration, so the setting, the state and the failure
    // message can be checked after it without further waiting.
    ASSERT_TRUE(pumpUntil([] { return testing::logged("shuttle: enabled (2 hotkeys registered)"); }));
    EXPECT_TRUE(Preferences::keyboardShuttleEnabled());
    EXPECT_TRUE(client_->has(*box, State::checked));
    // The status is the X error code, the same 10 that OtherClient::grab returns for a combination
    // held by someone else.
    EXPECT_TRUE(testing::logged("shuttle: RegisterEventHotKey failed id=2 status=10"));
    // The app holds the other two now.
    EXPECT_EQ(other.grab('s'), 10);
    EXPECT_EQ(other.grab('a'), 10);
    // The expected text comes from the app's own function, given the one key that was refused, so
    // the test checks that the note is shown and not how it is worded.
    const QString note = QString::fromStdString(*ShuttleHotkeys::heldKeysNote(true, {ShuttleHotkeys::drop}));
    EXPECT_TRUE(client_->waitFor(*settings, "label", note, ceilingMs)) << "no clash note under the switch";

    ASSERT_TRUE(client_->act(*box, actions.contains("Toggle") ? "Toggle" : "Press"));
    // The newest message must be this one, so an equal line from earlier in the log cannot end the
    // wait.
    ASSERT_TRUE(pumpUntil([] { return testing::logMessages().back() == "shuttle: disabled"; }));
    EXPECT_FALSE(Preferences::keyboardShuttleEnabled());
    // Getting S now, where the same grab was refused above, shows that the app let go of its keys
    // and did not merely store the setting.
    EXPECT_EQ(other.grab('s'), 0);
}

TEST_F(AccessibilityDesktopTest, TextSetInTheTagFieldPreviewsAndApplyWritesIt) {
    // Tags need user attributes on the file system; where they cannot be used, the test stops here
    // with the reason instead of failing later on a missing tag.
    const auto problem = testing::userAttributeProblem(root());
    ASSERT_TRUE(problem.empty()) << problem;
    writeFile(path("a.txt"), "a");
    writeFile(path("b.txt"), "b");
    TagStore store;
    // The two files start out different, Red on a.txt and nothing on b.txt, so that the end result
    // shows whether the new tag is added to the old ones or replaces them.
    ASSERT_EQ(store.write(path("a.txt"), {"Red"}), std::nullopt);
    delegate_->process(command(VTCommand::Verb::editTags, {path("a.txt"), path("b.txt")}));
    const auto editTags = window("Edit Tags");
    ASSERT_TRUE(editTags) << "no Edit Tags window on the accessibility bus";
    const auto apply = client_->find(*editTags, "push button", "Apply");
    ASSERT_TRUE(apply);
    EXPECT_FALSE(client_->has(*apply, State::enabled));
    // A line of text can appear under the role text or the role entry, so the second is tried when
    // the first finds nothing.
    std::optional<Object> field = client_->find(*editTags, "text", "");
    if (!field)
        field = client_->find(*editTags, "entry", "");
    ASSERT_TRUE(field) << "no tag field on the accessibility bus";

    // Blue is new to both files: a.txt goes from Red to Red and Blue, b.txt from none to Blue.
    // That is why the preview counts 2 of 2 and Apply becomes enabled.
    ASSERT_TRUE(client_->setText(*field, "Blue"));
    EXPECT_EQ(client_->text(*field), "Blue");
    EXPECT_TRUE(client_->waitFor(*editTags, "label", "2 of 2 files will change.", ceilingMs));
    EXPECT_TRUE(client_->has(*apply, State::enabled));

    ASSERT_TRUE(client_->act(*apply, "Press"));
    // The wait is on b.txt, the second path given; a.txt is read straight afterwards, so it has to
    // be written by then.
    ASSERT_TRUE(pumpUntil([&] { return store.read(path("b.txt")).names == Strings{"Blue"}; }));
    EXPECT_EQ(store.read(path("a.txt")).names, (Strings{"Red", "Blue"}));
}

TEST_F(AccessibilityDesktopTest, TheShelfsButtonsAndEachRowsButtonsHaveNamesAndActions) {
    writeFile(path("work/a.txt"), "a");
    writeFile(path("work/folder/inside.txt"), "in");
    // Set before the Shelf is shown, so that it opens as a window of its own and needs no file
    // manager window to sit beside.
    Preferences::setShelfPosition(ShelfDockGeometry::Position::floating);
    ShelfModel& model = delegate_->shelf().shelfWindowController().model();
    model.add({path("work/a.txt"), path("work/folder")});
    delegate_->shelf().showShelf();
    const auto shelf = window("Shelf");
    ASSERT_TRUE(shelf) << "no Shelf window on the accessibility bus";
    EXPECT_TRUE(client_->find(*shelf, "push button", "Collapse Shelf"));
    EXPECT_TRUE(client_->find(*shelf, "push button", "Hide Shelf"));
    EXPECT_TRUE(client_->find(*shelf, "button menu", "Shelf options - position, saved sets, clear"));

    const auto folderRow = client_->find(*shelf, "list item", "folder");
    ASSERT_TRUE(folderRow) << "no row for the folder on the accessibility bus";
    // The row's name is only the last part of the path; the description carries the whole path,
    // which tells rows with equal names apart.
    EXPECT_EQ(client_->description(*folderRow).toStdString(), path("work/folder"));
    Strings buttons;
    // The row's direct children are compared as a complete list, so a missing, extra, unnamed or
    // reordered button fails the test.
    for (const Object& button : client_->children(*folderRow))
        buttons.push_back(client_->name(button).toStdString());
    EXPECT_EQ(buttons, (Strings{"Show folder contents", "Open folder in the file manager",
                                "Reveal in enclosing folder", "Remove"}));

    const auto fileRow = client_->find(*shelf, "list item", "a.txt");
    ASSERT_TRUE(fileRow);
    // Searched for inside the file's row, because the folder's row has a button of the same name.
    const auto remove = client_->find(*fileRow, "push button", "Remove");
    ASSERT_TRUE(remove);
    ASSERT_TRUE(client_->act(*remove, "Press"));
    ASSERT_TRUE(pumpUntil([&] { return model.items().size() == 1; }));
    EXPECT_EQ(model.items()[0].path, path("work/folder"));

    // The folder's row was found before the file's row was removed; it must still be the same live
    // object on the bus after the list has changed.
    const auto reveal = client_->find(*folderRow, "push button", "Reveal in enclosing folder");
    ASSERT_TRUE(reveal);
    ASSERT_TRUE(client_->act(*reveal, "Press"));
    ASSERT_TRUE(pumpUntil([&] { return !workspace_.reveals().empty(); }));
    EXPECT_EQ(workspace_.reveals().back(), Strings{path("work/folder")});
}

// The options menu is the card's only way to positions, saved sets and Clear Shelf: its button's
// action opens it, and its entries are chosen there as a screen reader user chooses them.
TEST_F(AccessibilityDesktopTest, TheShelfsOptionsButtonOpensItsMenuWhoseEntriesCanBeChosen) {
    writeFile(path("work/a.txt"), "a");
    Preferences::setShelfPosition(ShelfDockGeometry::Position::floating);
    ShelfModel& model = delegate_->shelf().shelfWindowController().model();
    model.add({path("work/a.txt")});
    delegate_->shelf().showShelf();
    const auto shelf = window("Shelf");
    ASSERT_TRUE(shelf) << "no Shelf window on the accessibility bus";
    const auto options = client_->find(*shelf, "button menu", "Shelf options - position, saved sets, clear");
    ASSERT_TRUE(options);
    ASSERT_TRUE(client_->actions(*options).contains("ShowMenu"));

    // The menu runs until it closes: what the user does in it happens while it is open.
    QStringList entries;
    bool chosen = false;
    QTimer whileOpen;
    whileOpen.setInterval(20);
    // Runs inside the menu's own event loop, while the ShowMenu action may not have returned yet.
    // It writes its findings to the locals above, which are checked once the menu is gone.
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        // Stopped before the client is used: the client's waiting turns the event loop, and a
        // timer still running could fire again and enter this function a second time.
        whileOpen.stop();
        // The labels are copied before an entry is pressed, as pressing one may close the menu.
        for (const QAction* action : menu->actions())
            entries << action->text();
        if (const auto clear = client_->find(*options, "menu item", "Clear Shelf"))
            chosen = client_->act(*clear, "Press");
        // Closes the menu even when the entry was not found, so that its loop ends and the test
        // fails instead of hanging.
        menu->close();
    });
    // Has to start before the action below, which may not return until the menu closes.
    whileOpen.start();
    ASSERT_TRUE(client_->act(*options, "ShowMenu"));
    // Both halves are needed: the entries show that a menu did open, and the missing popup shows
    // that it has closed again.
    ASSERT_TRUE(pumpUntil([&] { return !entries.isEmpty() && QApplication::activePopupWidget() == nullptr; }))
        << "the options menu did not open";
    EXPECT_TRUE(entries.contains("Clear Shelf")) << entries.join(", ").toStdString();
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(model.items().empty());
}

// Every text field is named after the label beside it (Edit Tags' after what it holds), so a screen
// reader says which one it is in and an automation tool finds it by name.
TEST_F(AccessibilityDesktopTest, TextFieldsAreNamedAfterTheirLabels) {
    writeFile(path("a.txt"), "a");
    // Finds a field by its name under either role, text or entry, within one window only. Windows
    // opened earlier in the test may still be there, and both Batch Rename and Select Matching
    // have a field called Name.
    const auto field = [&](const Object& window, const QString& name) {
        auto found = client_->find(window, "text", name);
        return found ? found : client_->find(window, "entry", name);
    };
    delegate_->process(command(VTCommand::Verb::editTags, {path("a.txt")}));
    const auto editTags = window("Edit Tags");
    ASSERT_TRUE(editTags);
    EXPECT_TRUE(field(*editTags, "Tags"));

    delegate_->process(command(VTCommand::Verb::batchRename, {path("a.txt")}));
    const auto batchRename = window("Batch Rename");
    ASSERT_TRUE(batchRename);
    // Expectations rather than assertions, so one run reports each field that lacks its name.
    for (const char* name :
         {"Name", "Find", "Replace", "Prefix", "Suffix", "Start", "Padding", "Separator", "Date Sep"})
        EXPECT_TRUE(field(*batchRename, name)) << name;

    delegate_->process(command(VTCommand::Verb::smartSelect, {path("a.txt")}));
    const auto selectMatching = window("Select Matching");
    ASSERT_TRUE(selectMatching);
    for (const char* name : {"Name", "Extension", "Regex", "Value", "MB", "Tag", "Add Tag"})
        EXPECT_TRUE(field(*selectMatching, name)) << name;
}

// A pop-up's item is chosen as an automation tool chooses one: the item's own action.
TEST_F(AccessibilityDesktopTest, SettingsPopUpItemsCanBeChosen) {
    delegate_->process(command(VTCommand::Verb::showPreferences, {}));
    const auto settings = window("Settings");
    ASSERT_TRUE(settings) << "no Settings window on the accessibility bus";
    const auto popup = client_->find(*settings, "combo box", "");
    ASSERT_TRUE(popup);
    struct Step {
        const char* item;
        ShelfDockGeometry::Position position;
    };
    // The last chooses the item already chosen: it stays chosen.
    for (const Step& step : {Step{"Separate Window (Drag Anywhere)", ShelfDockGeometry::Position::floating},
                             Step{"Beside the File Manager (Left)", ShelfDockGeometry::Position::left},
                             Step{"Beside the File Manager (Left)", ShelfDockGeometry::Position::left}}) {
        SCOPED_TRACE(step.item);
        // Looked up below the pop-up while its list is closed: the items have to be on the bus
        // without the list ever being opened.
        const auto item = client_->find(*popup, "list item", step.item);
        ASSERT_TRUE(item);
        ASSERT_TRUE(client_->act(*item, "Toggle"));
        // The stored setting, the pop-up's shown name and the item's selected state are waited for
        // one by one, as they need not all change in the same turn of the event loop.
        EXPECT_TRUE(pumpUntil([&] { return Preferences::shelfPosition() == step.position; }));
        EXPECT_TRUE(pumpUntil([&] { return client_->name(*popup) == step.item; }));
        EXPECT_TRUE(pumpUntil([&] { return client_->has(*item, State::selected); }));
    }
}

// The same with the pop-up's list open first, as a screen reader user opens it: choosing an item
// chooses it and closes the list; moving through the list (as the keys or the pointer do) does not.
TEST_F(AccessibilityDesktopTest, SettingsPopUpItemsCanBeChosenWhileTheListIsOpen) {
    delegate_->process(command(VTCommand::Verb::showPreferences, {}));
    const auto settings = window("Settings");
    ASSERT_TRUE(settings) << "no Settings window on the accessibility bus";
    const auto popup = client_->find(*settings, "combo box", "");
    ASSERT_TRUE(popup);
    // The widget itself is fetched to watch the list and to move its highlight; opening the list
    // and choosing an item still go over the bus. It has to be the same control as the one found
    // above.
    QComboBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (box == nullptr && top->windowTitle() == "Settings")
            box = top->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    struct Step {
        const char* item;
        ShelfDockGeometry::Position position;
    };
    for (const Step& step : {Step{"Separate Window (Drag Anywhere)", ShelfDockGeometry::Position::floating},
                             Step{"Beside the File Manager (Left)", ShelfDockGeometry::Position::left}}) {
        SCOPED_TRACE(step.item);
        ASSERT_TRUE(
            client_->act(*popup, client_->actions(*popup).contains("ShowMenu") ? "ShowMenu" : "Press"));
        ASSERT_TRUE(pumpUntil([&] { return box->view()->isVisible(); })) << "the list did not open";
        // Moving through the list only highlights; the item is then chosen from elsewhere in it.
        const int target = box->findText(QString::fromUtf8(step.item));
        ASSERT_GE(target, 0);
        // Highlights the row after the target, wrapping round at the end: with three items and
        // target 2, (2 + 1) % 3 is row 0. With two or more items it is never the target itself.
        box->view()->setCurrentIndex(box->model()->index((target + 1) % box->count(), 0));
        // Gives the app a turn to react to the highlight, so that the next check would notice a
        // list that closed because of it.
        turn();
        EXPECT_TRUE(box->view()->isVisible());
        const auto item = client_->find(*popup, "list item", step.item);
        ASSERT_TRUE(item);
        ASSERT_TRUE(client_->act(*item, "Toggle"));
        EXPECT_TRUE(pumpUntil([&] { return Preferences::shelfPosition() == step.position; }));
        // Choosing must close the list here, also because the next round opens it again from the
        // closed state.
        EXPECT_TRUE(pumpUntil([&] { return !box->view()->isVisible(); })) << "the list stayed open";
        EXPECT_TRUE(pumpUntil([&] { return client_->name(*popup) == step.item; }));
    }
}

// The Move to New Folder prompt's field is named for a screen reader, which finds no label beside it.
TEST_F(AccessibilityDesktopTest, ThePromptsTextFieldIsNamed) {
    // The real presenter, not the scripted one of the fixture, since the dialog it draws is what
    // is being tested.
    QtAlertPresenter alerts;
    Alert alert;
    alert.messageText = "Move to New Folder";
    alert.buttons = {"Create", "Cancel"};
    alert.defaultButton = 0;
    alert.escapeButton = 1;
    alert.textField = "New Folder";
    alert.textFieldPlaceholder = "Folder name";
    std::optional<Object> field;
    // Queued before ask is called, because ask does not return while the dialog is open; the
    // search runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        pumpUntil([&] {
            // The name looked for is the placeholder, not the text New Folder that the field
            // starts with.
            field = client_->findAnywhere("text", "Folder name");
            if (!field)
                field = client_->findAnywhere("entry", "Folder name");
            return field.has_value();
        });
        // The dialog is dismissed whether or not the field was found; otherwise ask would never
        // return and the test would hang instead of failing.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible())
                box->reject();
    });
    alerts.ask(alert);
    EXPECT_TRUE(field) << "no text field named \"Folder name\"";
}

} // namespace
} // namespace veltrip
