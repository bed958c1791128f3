/*
 * Answers one kind of XDND data request ahead of Qt, on Qt's own X connection. serve() remembers
 * the drag, and the native event filter then writes its file list into the asking window's
 * property and notifies that window. XdndFinished, stop() or the drag's destruction empties the
 * pointer, after which events pass through untouched.
 */
#include "VeltripDesktop/X11DragDataServer.h"

#include <QCoreApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace veltrip {

namespace {

// Waits for the server's reply. The 0 asks it to create the atom when no client has yet, so
// XCB_ATOM_NONE comes back just for a failed request.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

} // namespace

// Kept out of the header so that its users need no xcb types.
struct X11DragDataServer::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t uriList = XCB_ATOM_NONE;
    xcb_atom_t finished = XCB_ATOM_NONE;
};

std::unique_ptr<X11DragDataServer> X11DragDataServer::forApplication() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    auto connection = std::make_unique<Connection>();
    if (x11 != nullptr && x11->connection() != nullptr) {
        connection->xcb = x11->connection();
        connection->selection = atom(connection->xcb, "XdndSelection");
        connection->uriList = atom(connection->xcb, "text/uri-list");
        connection->finished = atom(connection->xcb, "XdndFinished");
    }
    std::unique_ptr<X11DragDataServer> server(new X11DragDataServer(std::move(connection)));
    // Without a connection the filter is not installed, so nativeEventFilter never runs with the
    // empty atoms.
    if (server->connection_->xcb != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(server.get());
    return server;
}

X11DragDataServer::X11DragDataServer(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

X11DragDataServer::~X11DragDataServer() {
    // The application may be destroyed first, and there is then nothing to be removed from.
    if (connection_->xcb != nullptr && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11DragDataServer::serve(QDrag* drag) {
    drag_ = drag;
}

void X11DragDataServer::stop() {
    drag_.clear();
}

bool X11DragDataServer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // The QPointer turns null by itself when Qt deletes the drag, so a late request finds no
    // dangling object.
    if (eventType != "xcb_generic_event_t" || drag_.isNull() || drag_->mimeData() == nullptr)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as XDND messages are: 161 (33 with that
    // bit) becomes 33, a client message.
    const std::uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_CLIENT_MESSAGE) {
        // Qt reads the message too; the target has what it needed.
        if (reinterpret_cast<const xcb_client_message_event_t*>(event)->type == connection_->finished)
            drag_.clear();
        return false;
    }
    if (kind != XCB_SELECTION_REQUEST)
        return false;
    const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    // All three must match: the drag's selection, no moment named, and the URI list as the type. A
    // request that names a time goes on to Qt.
    if (request->selection != connection_->selection || request->time != XCB_CURRENT_TIME ||
        request->target != connection_->uriList)
        return false;
    const QByteArray uriList = drag_->mimeData()->data(QStringLiteral("text/uri-list"));
    // Old clients name no property; the target is then the property to use.
    const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
    // The property has to be written before the notify goes out, since the requestor reads it as
    // soon as it is told.
    xcb_change_property(connection_->xcb, XCB_PROP_MODE_REPLACE, request->requestor, property,
                        connection_->uriList, 8, static_cast<std::uint32_t>(uriList.size()),
                        uriList.constData());
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    // A property in the notify means the data is there; XCB_ATOM_NONE would mean a refusal.
    notify.property = property;
    xcb_send_event(connection_->xcb, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_->xcb);
    // Keeps the request from Qt, which would otherwise send a second answer.
    return true;
}

} // namespace veltrip
