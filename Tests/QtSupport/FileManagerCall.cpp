/*
 * Blocks on one D-Bus call to the session's file manager and drops the reply, so a call that fails
 * goes unreported here.
 */
#include "FileManagerCall.h"

#include "EventCeiling.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

namespace veltrip::testing {

void callFileManager(const char* method, const std::string& path) {
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", method);
    // The interface takes a list of URIs, so the path goes out as a file URL in a one-entry list.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString()} << QString();
    QDBusConnection::sessionBus().call(call, QDBus::Block, eventCeilingMilliseconds);
}

} // namespace veltrip::testing
