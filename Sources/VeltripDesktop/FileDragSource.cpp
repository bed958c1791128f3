#include "VeltripDesktop/FileDragSource.h"

#include "VeltripDesktop/X11FileDragSource.h"

#include <QDrag>
#include <QMimeData>
#include <QObject>
#include <QTimer>
#include <QWindow>

namespace veltrip {

namespace {

// Where there is no X11 connection (Wayland, the offscreen tests): Qt's own drag, which only says
// what the target accepted when the button went up.
class QtFileDragSource final : public FileDragSource {
public:
    void start(QWindow* window, const QList<QUrl>& urls, const QPixmap& icon, Ended ended) override {
        auto* data = new QMimeData;
        data->setUrls(urls);
        // Left to Qt, which keeps it for a target that reads the list after exec() returns.
        auto* drag = new QDrag(window);
        drag->setMimeData(data);
        drag->setPixmap(icon);
        const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
        const Outcome outcome = action == Qt::CopyAction   ? Outcome::copied
                                : action == Qt::MoveAction ? Outcome::moved
                                : action == Qt::LinkAction ? Outcome::linked
                                                           : Outcome::refused;
        QTimer::singleShot(0, &context_,
                           [ended = std::move(ended), outcome] { ended(outcome, std::nullopt); });
    }

private:
    QObject context_;
};

} // namespace

std::unique_ptr<FileDragSource> FileDragSource::forApplication() {
    if (auto x11 = X11FileDragSource::forApplication())
        return x11;
    return std::make_unique<QtFileDragSource>();
}

} // namespace veltrip
