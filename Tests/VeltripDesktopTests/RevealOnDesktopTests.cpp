// Revealing through GNOME Files on an X desktop of the test's own: Xvfb, openbox and a session bus
// that starts the file manager when it is first asked.
#include "EventPump.h"
#include "InternAtom.h"
#include "TempHome.h"
#include "XDesktop.h"

#include "VeltripDesktop/DesktopWorkspace.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace veltrip {
namespace {

// The file manager's windows as the window manager lists them, by title.
class FileManagerWindows {
public:
    // Opens its own connection to the test's display and takes the root window of the first
    // screen, where the window manager publishes its list.
    explicit FileManagerWindows(const std::string& display) : xcb_(xcb_connect(display.c_str(), nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data->root;
    }
    // The object owns the connection, so copying is ruled out; two copies would disconnect it
    // twice.
    ~FileManagerWindows() { xcb_disconnect(xcb_); }
    FileManagerWindows(const FileManagerWindows&) = delete;
    FileManagerWindows& operator=(const FileManagerWindows&) = delete;

    // Asks the X server anew on each call, so it can be polled while windows are still appearing.
    std::vector<std::string> titles() {
        std::vector<std::string> found;
        for (const xcb_window_t window : cardinals(root_, "_NET_CLIENT_LIST")) {
            // WM_CLASS holds two strings, each ended by a zero byte. The value is copied by
            // length, so the search covers both of them.
            if (text(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).find("Nautilus") != std::string::npos)
                found.push_back(text(window, atom("_NET_WM_NAME"), atom("UTF8_STRING")));
        }
        return found;
    }

private:
    xcb_atom_t atom(const char* name) { return testing::internAtom(xcb_, name); }
    std::string text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        auto* reply =
            xcb_get_property_reply(xcb_, xcb_get_property(xcb_, 0, window, property, type, 0, 1024), nullptr);
        std::string value;
        if (reply) {
            const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
            // Property data has no terminator, so the reply's length decides where the text ends.
            // The reply belongs to the caller and is released with free().
            value.assign(bytes, std::size_t(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return value;
    }
    std::vector<xcb_window_t> cardinals(xcb_window_t window, const char* property) {
        auto* reply = xcb_get_property_reply(
            xcb_, xcb_get_property(xcb_, 0, window, atom(property), XCB_ATOM_WINDOW, 0, 4096), nullptr);
        std::vector<xcb_window_t> values;
        if (reply) {
            const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            // The length is in bytes and a window id takes four, so a value of 8 bytes gives two
            // windows.
            values.assign(first, first + xcb_get_property_value_length(reply) / 4);
            std::free(reply);
        }
        return values;
    }

    xcb_connection_t* xcb_;
    xcb_window_t root_ = 0;
};

class RevealOnDesktopTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // The display and the session bus must be up before the application is created, and
        // TearDown takes them away in the reverse order.
        desktop_ = std::make_unique<testing::XDesktop>();
        ASSERT_TRUE(desktop_->ready())
            << "Xvfb or openbox did not start (scripts/install-deps installs them)";
        ASSERT_TRUE(desktop_->startSessionBus()) << "dbus-daemon did not start";
        application_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override {
        application_.reset();
        desktop_.reset();
        TempHome::TearDown();
    }

    std::unique_ptr<testing::XDesktop> desktop_;

private:
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

TEST_F(RevealOnDesktopTest, ManyItemsOfOneFolderOpenOneFileManagerWindow) {
    std::vector<std::string> items;
    // Twelve photos in one folder and one file in a second make thirteen items but only two
    // folders.
    for (int i = 1; i <= 12; ++i) {
        items.push_back(path("photos/p" + std::to_string(i) + ".jpg"));
        writeFile(items.back(), "photo");
    }
    // A second folder, asked for after the first: once its window stands, the file manager has
    // handled the first request and mapped whatever windows that made.
    items.push_back(path("later/x.txt"));
    writeFile(items.back(), "x");

    DesktopWorkspace workspace;
    workspace.activateFileViewerSelecting(items);
    FileManagerWindows windows(desktop_->display());
    const auto hasLaterWindow = [&] {
        const auto titles = windows.titles();
        return std::find(titles.begin(), titles.end(), "later") != titles.end();
    };
    // The file manager is started on demand and opens its windows in its own time, so the list is
    // polled until the second folder's title appears.
    ASSERT_TRUE(testing::pumpUntil(hasLaterWindow)) << "GNOME Files showed no window on the second folder";

    const auto titles = windows.titles();
    // One window for "photos" and one for "later". A window for each item would give up to
    // thirteen.
    EXPECT_EQ(titles.size(), 2u) << ::testing::PrintToString(titles);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "later"), 1);
}

} // namespace
} // namespace veltrip
