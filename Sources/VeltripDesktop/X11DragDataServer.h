#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <memory>

class QDrag;

namespace veltrip {

// Serves the file list of an outgoing drag to X11 drop targets that ask for it without a moment:
// GTK 4 programs (GNOME Files among them) read the drag's data from a hidden window of their own
// and at "the current time", and Qt's X11 drag answers only requests that name the moment of one
// of its own messages or come from the window under the pointer, so they would get nothing. Every
// other request is left to Qt. Without an X11 connection it does nothing.
class X11DragDataServer : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application for its lifetime.
    static std::unique_ptr<X11DragDataServer> forApplication();
    ~X11DragDataServer() override;
    X11DragDataServer(const X11DragDataServer&) = delete;
    X11DragDataServer& operator=(const X11DragDataServer&) = delete;

    // Answers with the "text/uri-list" of `drag` from now until the target reports it has finished,
    // `stop` is called, another drag is served or Qt lets go of the drag.
    void serve(QDrag* drag);
    void stop();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Connection;
    explicit X11DragDataServer(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
    QPointer<QDrag> drag_;
};

} // namespace veltrip
