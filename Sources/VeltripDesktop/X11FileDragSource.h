#pragma once

#include "VeltripDesktop/FileDragSource.h"

#include <QAbstractNativeEventFilter>

#include <chrono>
#include <memory>

namespace veltrip {

// The drag of files out on X11, speaking the drag-and-drop protocol (XDND 5) itself on the
// application's connection rather than through Qt's drag. GTK 4 targets (GNOME Files 43) read the
// dragged list while the pointer is still over them, from a hidden window of their own and at "the
// current time"; Qt's drag turns such reads down, and one read turned down leaves GNOME Files unable
// to take any drop until it restarts. So this source answers every read of the list, whatever its
// time and window, for as long as the target may still read it, and answers every other read with a
// refusal, so that no reader waits for ever. It offers only a copy, sends a position only once the
// last was answered, waits for the answer to the last position when the button goes up before it
// drops or leaves, and reports what the target said it did when it finished, not what it hoped to do.
// The app's own windows are never targets: a drop there would read the list over the connection that
// serves it. Escape cancels.
class X11FileDragSource final : public FileDragSource, public QAbstractNativeEventFilter {
public:
    // How long the target's answers are waited for once the button is up: its answer to the last
    // position, which decides between a drop and no drop, and its report that it has finished.
    struct Patience {
        std::chrono::milliseconds status{30000};
        std::chrono::milliseconds finish{60000};
    };

    // None without an X11 connection. Installs itself on the application for its lifetime.
    static std::unique_ptr<X11FileDragSource> forApplication();
    static std::unique_ptr<X11FileDragSource> forApplication(Patience patience);
    ~X11FileDragSource() override;
    X11FileDragSource(const X11FileDragSource&) = delete;
    X11FileDragSource& operator=(const X11FileDragSource&) = delete;

    void start(QWindow* window, const QList<QUrl>& urls, const QPixmap& icon, Ended ended) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Session;
    explicit X11FileDragSource(std::unique_ptr<Session> session);

    std::unique_ptr<Session> session_;
};

} // namespace veltrip
