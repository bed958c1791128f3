#pragma once

#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/SetupHealth/FileManagerKind.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace veltrip {

// The desktop's file manager as what users read names it: the kind of program that owns
// org.freedesktop.FileManager1 on the session bus, followed as the owner comes and goes. Made and
// changed on the main thread; `kind` and `name` may be read from any thread.
class FileManagerOwner : public QObject {
    Q_OBJECT

public:
    // Follows no bus and knows no file manager until `setKind`: texts say "the file manager".
    FileManagerOwner();
    // Follows the owner on the bus of `busConnectionName` (the session bus when empty).
    static std::shared_ptr<FileManagerOwner> following(const QString& busConnectionName = {});

    FileManagerKind kind() const { return kind_; }
    FileManagerName name() const { return nameOf(kind_); }
    // Hands `apply` the name now and again after every change, for as long as `context` lives. Main
    // thread only.
    void follow(QObject* context, std::function<void(const FileManagerName&)> apply);
    // The same for a window that takes the name through its `setFileManagerName`.
    template <class Window> void keepNaming(Window* window) {
        follow(window, [window](const FileManagerName& name) { window->setFileManagerName(name); });
    }
    // A program of `kind` owns the service now; `changed` is told when that differs from before.
    void setKind(FileManagerKind kind);

    // The name of a kind: `other` is none the app knows by name.
    static FileManagerName nameOf(FileManagerKind kind);

signals:
    void changed();

private:
    void readOwner(const QString& busConnectionName);

    std::atomic<FileManagerKind> kind_{FileManagerKind::other};
};

} // namespace veltrip
