#include "VeltripDesktop/FinderAutomation.h"

#include <QDBusMessage>

namespace veltrip {

namespace {

constexpr const char* fileManagerService = "org.freedesktop.FileManager1";
constexpr const char* fileManagerPath = "/org/freedesktop/FileManager1";

} // namespace

DBusFinderAutomation::DBusFinderAutomation() = default;

DBusFinderAutomation::DBusFinderAutomation(QString connectionName)
    : connectionName_(std::move(connectionName)) {}

QDBusConnection DBusFinderAutomation::bus() const {
    return connectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName_);
}

AutomationPermissionStatus DBusFinderAutomation::status(bool) {
    QDBusConnection connection = bus();
    if (!connection.isConnected())
        return AutomationPermissionStatus::unknown;
    const int milliseconds = static_cast<int>(timeout.count());

    QDBusMessage hasOwner = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                           "org.freedesktop.DBus", "NameHasOwner");
    hasOwner << QString(fileManagerService);
    const QDBusMessage ownerReply = connection.call(hasOwner, QDBus::Block, milliseconds);
    if (ownerReply.type() != QDBusMessage::ReplyMessage || ownerReply.arguments().isEmpty())
        return AutomationPermissionStatus::unknown;
    if (!ownerReply.arguments().front().toBool())
        return AutomationPermissionStatus::targetUnavailable;

    QDBusMessage get = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath,
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QString(fileManagerService) << QString("OpenWindowsWithLocations");
    // The owner can leave between the two calls; the bus must then not start another file manager.
    get.setAutoStartService(false);
    const QDBusMessage reply = connection.call(get, QDBus::Block, milliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return AutomationPermissionStatus::granted;
    const QString error = reply.errorName();
    if (error == "org.freedesktop.DBus.Error.AccessDenied")
        return AutomationPermissionStatus::denied;
    if (error == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        error == "org.freedesktop.DBus.Error.NameHasNoOwner")
        return AutomationPermissionStatus::targetUnavailable;
    return AutomationPermissionStatus::unknown;
}

} // namespace veltrip
