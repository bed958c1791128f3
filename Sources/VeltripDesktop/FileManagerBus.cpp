/*
 * Asks the bus daemon, not the file manager, which process owns the service name. A name without
 * an owner comes back as an error message, so it ends as none just like a timeout or a reply
 * without arguments.
 */
#include "VeltripDesktop/FileManagerBus.h"

#include <QDBusMessage>

namespace veltrip::FileManagerBus {

std::optional<int> ownerProcess(const QDBusConnection& bus, std::chrono::milliseconds timeout) {
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    ask << QString(service);
    const QDBusMessage reply =
        QDBusConnection(bus).call(ask, QDBus::Block, static_cast<int>(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return static_cast<int>(reply.arguments().front().toUInt());
}

} // namespace veltrip::FileManagerBus
