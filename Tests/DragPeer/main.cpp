// The other side of a drag, in a process of its own, for the desktop tests: a small window without a
// frame at a given place. Pressing in it starts a drag offering a file URL, PNG bytes or both, copy
// only; with --drops it takes drops instead and writes the "text/uri-list" it was given to FILE, and
// with --refuse-drops it writes it down the same way but turns the drop down, as a target that could
// not use what it was given does.
//
//   veltrip-test-drag-peer READY_FILE X Y [--url PATH] [--png FILE] [--drops FILE | --refuse-drops FILE]
//
// Once the window can take the pointer it writes "X Y WIDTH HEIGHT" (its frame on the screen) to
// READY_FILE. Both files are written through a temporary name, so a reader never sees half of one.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

void writeWhole(const QString& path, const QByteArray& bytes) {
    QFile file(path + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.close();
        file.rename(path);
    }
}

class DragPeer : public QWidget {
public:
    DragPeer(QList<QUrl> urls, QByteArray png, QString dropsFile, bool refuseDrops)
        : urls_(std::move(urls)), png_(std::move(png)), dropsFile_(std::move(dropsFile)),
          refuseDrops_(refuseDrops) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setStyleSheet(QStringLiteral("background-color: #3070c0;"));
        setAcceptDrops(!dropsFile_.isEmpty());
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (urls_.isEmpty() && png_.isEmpty())
            return;
        auto* data = new QMimeData;
        if (!urls_.isEmpty())
            data->setUrls(urls_);
        if (!png_.isEmpty())
            data->setData(QStringLiteral("image/png"), png_);
        // Qt keeps the drag until the target has read the data, after exec() returns.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        writeWhole(dropsFile_, event->mimeData()->data(QStringLiteral("text/uri-list")));
        if (refuseDrops_)
            event->ignore();
        else
            event->acceptProposedAction();
    }

private:
    QList<QUrl> urls_;
    QByteArray png_;
    QString dropsFile_;
    bool refuseDrops_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: veltrip-test-drag-peer READY_FILE X Y [--url PATH] [--png FILE] "
                             "[--drops FILE | --refuse-drops FILE]\n");
        return 2;
    }
    QList<QUrl> urls;
    QByteArray png;
    QString dropsFile;
    bool refuseDrops = false;
    for (int i = 4; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QStringLiteral("--url")) {
            urls.push_back(QUrl::fromLocalFile(arguments[i + 1]));
        } else if (arguments[i] == QStringLiteral("--png")) {
            QFile file(arguments[i + 1]);
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            png = file.readAll();
        } else if (arguments[i] == QStringLiteral("--drops") ||
                   arguments[i] == QStringLiteral("--refuse-drops")) {
            dropsFile = arguments[i + 1];
            refuseDrops = arguments[i] == QStringLiteral("--refuse-drops");
        }
    }
    DragPeer peer(urls, png, dropsFile, refuseDrops);
    peer.setGeometry(arguments[2].toInt(), arguments[3].toInt(), 120, 120);
    peer.show();
    const QString readyFile = arguments[1];
    QTimer announce;
    QObject::connect(&announce, &QTimer::timeout, [&] {
        if (peer.windowHandle() == nullptr || !peer.windowHandle()->isExposed())
            return;
        announce.stop();
        const QRect frame(peer.mapToGlobal(QPoint(0, 0)), peer.size());
        writeWhole(readyFile, QStringLiteral("%1 %2 %3 %4\n")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .toUtf8());
    });
    announce.start(20);
    return application.exec();
}
