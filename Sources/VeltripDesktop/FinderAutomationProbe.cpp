/*
 * Works out the status with two blocking session-bus calls in a fixed order. The bus daemon is
 * first asked whether the file manager's name has an owner, and only then is the owner asked for
 * its open windows. The kind of reply decides the result; the windows themselves are not looked
 * at.
 */
#include "VeltripDesktop/FinderAutomationProbe.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace veltrip::FinderAutomationProbe {

namespace {

// Applies to each call separately, so a status can take about two seconds.
constexpr int timeoutMilliseconds = 1000;
constexpr const char* fileManagerService = "org.freedesktop.FileManager1";

} // namespace

AutomationPermissionStatus status() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return AutomationPermissionStatus::unknown;
    // NameHasOwner, not a call to the name itself: that would start a file manager that is not running.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                           "org.freedesktop.DBus", "NameHasOwner");
    hasOwner << QString(fileManagerService);
    const QDBusMessage owned = bus.call(hasOwner, QDBus::Block, timeoutMilliseconds);
    // A failed question says nothing about the owner, so it stays apart from the definite "no
    // owner" below.
    if (owned.type() != QDBusMessage::ReplyMessage || owned.arguments().isEmpty())
        return AutomationPermissionStatus::unknown;
    if (!owned.arguments().constFirst().toBool())
        return AutomationPermissionStatus::targetUnavailable;

    QDBusMessage get = QDBusMessage::createMethodCall(fileManagerService, "/org/freedesktop/FileManager1",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QString(fileManagerService) << QString("OpenWindowsWithLocations");
    const QDBusMessage answer = bus.call(get, QDBus::Block, timeoutMilliseconds);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return AutomationPermissionStatus::granted;
    // A timeout also arrives as an error message, so the name must match before it counts as a
    // refusal.
    if (answer.type() == QDBusMessage::ErrorMessage &&
        answer.errorName() == "org.freedesktop.DBus.Error.AccessDenied")
        return AutomationPermissionStatus::denied;
    return AutomationPermissionStatus::unknown;
}

} // namespace veltrip::FinderAutomationProbe
