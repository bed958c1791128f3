#pragma once

#include <QList>
#include <QPixmap>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace veltrip {

// Drags files out of one of the app's windows, offered for copying as their URLs ("text/uri-list").
// Main thread only.
class FileDragSource {
public:
    // What the drop target made of the drag, as far as it said.
    enum class Outcome {
        copied,
        moved,
        linked,
        // Nothing took it: let go where no target accepts, turned down by the target, or cancelled.
        refused,
        // A target took the drop but never said what it did with it.
        unconfirmed,
    };
    // `dropWindow`: the top-level window that took the drop, where one did and the source knows it.
    using Ended = std::function<void(Outcome, std::optional<std::uint32_t> dropWindow)>;

    // Our own X11 source when the application runs on X11, else Qt's drag.
    static std::unique_ptr<FileDragSource> forApplication();
    virtual ~FileDragSource() = default;

    // Drags `urls` from `window`, where the left button is down, showing `icon` beside the pointer.
    // `ended` is called once, on a later turn of the event loop, when the target has said what it
    // did; a drag still waiting for that is settled first. Nothing is called once the source is gone.
    virtual void start(QWindow* window, const QList<QUrl>& urls, const QPixmap& icon, Ended ended) = 0;
};

} // namespace veltrip
