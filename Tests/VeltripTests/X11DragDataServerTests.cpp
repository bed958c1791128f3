// The drag data server on an X display of the test's own: requests are made as a GTK 4 drop target
// makes them (from a window of its own, at "the current time") and handed to the server as the
// application's event loop would, and the test reads what landed on the requesting window.
#include "QtTestApp.h"
#include "TempHome.h"
#include "XDesktop.h"

#include "VeltripDesktop/X11DragDataServer.h"

#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>
#include <QUrl>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <xcb/xcb.h>

namespace veltrip {
namespace {

class X11DragDataServerTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        desktop_.emplace(testing::XDesktop::Options{.windowManager = false});
        ASSERT_TRUE(desktop_->ready()) << "Xvfb did not start (scripts/install-deps installs it)";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_.emplace();
        server_ = X11DragDataServer::forApplication();
        // The drop target: a client of its own with a hidden window.
        target_ = xcb_connect(desktop_->display().c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(target_)).data;
        window_ = xcb_generate_id(target_);
        xcb_create_window(target_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(target_);
    }
    void TearDown() override {
        xcb_disconnect(target_);
        server_.reset();
        application_.reset();
        TempHome::TearDown();
    }

    xcb_atom_t atom(const char* name) {
        auto* reply =
            xcb_intern_atom_reply(target_, xcb_intern_atom(target_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply->atom;
        std::free(reply);
        return value;
    }

    QDrag* dragOf(const std::string& file) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
        auto* drag = new QDrag(QCoreApplication::instance());
        drag->setMimeData(data);
        return drag;
    }

    // Hands the server a request for `target` at `time`; the list it wrote, when it took it.
    std::optional<std::string> request(xcb_timestamp_t time, const char* target = "text/uri-list") {
        const xcb_atom_t property = atom("VELTRIP_DROP");
        xcb_delete_property(target_, window_, property);
        xcb_flush(target_);
        xcb_selection_request_event_t event{};
        event.response_type = XCB_SELECTION_REQUEST;
        event.time = time;
        event.requestor = window_;
        event.selection = atom("XdndSelection");
        event.target = atom(target);
        event.property = property;
        if (!server_->nativeEventFilter("xcb_generic_event_t", &event, nullptr))
            return std::nullopt;
        // The notice comes after the property, on the target's own connection.
        xcb_generic_event_t* notice = xcb_wait_for_event(target_);
        const bool notified = notice != nullptr && (notice->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
        std::free(notice);
        auto* reply = xcb_get_property_reply(
            target_, xcb_get_property(target_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
            nullptr);
        std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return notified ? std::optional<std::string>(value) : std::optional<std::string>("(no notice)");
    }

    void finished() {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.type = atom("XdndFinished");
        event.data.data32[0] = window_;
        server_->nativeEventFilter("xcb_generic_event_t", &event, nullptr);
    }

    std::optional<testing::XDesktop> desktop_;
    std::optional<testing::QtTestApp> application_;
    std::unique_ptr<X11DragDataServer> server_;
    xcb_connection_t* target_ = nullptr;
    xcb_window_t window_ = 0;
};

TEST_F(X11DragDataServerTest, AnswersTheListOnlyForTheDragItServesUntilTheTargetIsDone) {
    const std::string list =
        QUrl::fromLocalFile(QString::fromStdString(path("a b.txt"))).toEncoded().toStdString() + "\r\n";
    ASSERT_NE(list.find("a%20b.txt"), std::string::npos);
    EXPECT_EQ(request(XCB_CURRENT_TIME), std::nullopt) << "no drag served yet";

    QDrag* drag = dragOf(path("a b.txt"));
    server_->serve(drag);
    EXPECT_EQ(request(XCB_CURRENT_TIME), list);
    // Requests that name a moment, and other types, are Qt's to answer.
    EXPECT_EQ(request(1234), std::nullopt);
    EXPECT_EQ(request(XCB_CURRENT_TIME, "text/plain"), std::nullopt);

    // Once the target reports it has finished, the list is not handed out again.
    finished();
    EXPECT_EQ(request(XCB_CURRENT_TIME), std::nullopt);

    // Nor after the drag ended without a drop, or once Qt let go of the drag.
    server_->serve(drag);
    server_->stop();
    EXPECT_EQ(request(XCB_CURRENT_TIME), std::nullopt);
    server_->serve(drag);
    delete drag;
    EXPECT_EQ(request(XCB_CURRENT_TIME), std::nullopt);
}

} // namespace
} // namespace veltrip
