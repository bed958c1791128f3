#include "VeltripDesktop/FinderAutomation.h"

#include "VeltripCore/SetupHealth/FileManagerKind.h"
#include "VeltripDesktop/FileManagerBus.h"
#include "VeltripDesktop/FileManagerTitleSetting.h"

#include <QDBusMessage>

namespace veltrip {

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
    hasOwner << QString(FileManagerBus::service);
    const QDBusMessage ownerReply = connection.call(hasOwner, QDBus::Block, milliseconds);
    if (ownerReply.type() != QDBusMessage::ReplyMessage || ownerReply.arguments().isEmpty())
        return AutomationPermissionStatus::unknown;
    if (!ownerReply.arguments().front().toBool())
        return AutomationPermissionStatus::targetUnavailable;

    // Nemo and Thunar tell a window's folder only in its title, and only with their full-path
    // preference on: off, the app cannot read their folders, as if it had been refused.
    if (const auto owner = FileManagerBus::ownerProcess(connection, timeout)) {
        const FileManagerKind kind = fileManagerKindOfProcess(*owner);
        // Nothing to set up: its folders stay out of reach, as if refused.
        if (!tellsItsFolders(kind))
            return AutomationPermissionStatus::denied;
        if (FileManagerTitleSetting::exists(kind)) {
            const auto on = FileManagerTitleSetting::isOn(kind, connection);
            if (!on)
                return AutomationPermissionStatus::unknown;
            return *on ? AutomationPermissionStatus::granted : AutomationPermissionStatus::denied;
        }
    }

    QDBusMessage get = QDBusMessage::createMethodCall(FileManagerBus::service, FileManagerBus::path,
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QString(FileManagerBus::service) << QString("OpenWindowsWithLocations");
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
