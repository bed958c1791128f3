/*
 * Finds which folder the frontmost file-manager window shows by joining two independent readings.
 * One asks the file manager over D-Bus for its windows and their locations, keyed by object path;
 * the other walks the X display's stacking list and collects the object path each window carries.
 * The join takes the first path in the stack that is also a key in the map. No state is kept
 * between calls, so the two readings can disagree when windows open or close in between.
 */
#include "VeltripDesktop/FileManagerWindowLocations.h"
#include "VeltripDesktop/XAtom.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace veltrip::FileManagerWindowLocations {

namespace {

// Unpacks the map by hand because its keys may arrive as D-Bus object paths or as plain strings.
// The signature is checked before anything is extracted, so any other shape gives none instead of
// a half-read map.
std::optional<OpenWindows> decode(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    // Const matters: QDBusArgument has separate const overloads of endMap and endMapEntry for
    // reading, and the non-const ones are for writing.
    const auto argument = value.value<QDBusArgument>();
    const QString signature = argument.currentSignature();
    const bool objectPathKeys = signature == "a{oas}";
    if (!objectPathKeys && signature != "a{sas}")
        return std::nullopt;
    OpenWindows windows;
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        QString key;
        if (objectPathKeys) {
            QDBusObjectPath path;
            argument >> path;
            key = path.path();
        } else {
            argument >> key;
        }
        QStringList locations;
        argument >> locations;
        argument.endMapEntry();
        // The entry is created even when the location list is empty, so such a window still counts
        // in frontLocation.
        auto& list = windows[key.toStdString()];
        for (const QString& location : locations)
            list.push_back(location.toStdString());
    }
    argument.endMap();
    return windows;
}

std::optional<std::string> textProperty(xcb_connection_t* connection, xcb_window_t window,
                                        xcb_atom_t property) {
    // The length is in 4-byte units, so 1024 reads at most 4096 bytes of the value.
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    if (reply == nullptr)
        return std::nullopt;
    std::optional<std::string> text;
    // The value carries no terminating zero, so its length has to be passed along. It is copied
    // here because the bytes belong to the reply freed below.
    if (reply->format == 8 && xcb_get_property_value_length(reply) > 0)
        text = std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

} // namespace

std::optional<OpenWindows> read(QDBusConnection bus, std::chrono::milliseconds timeout) {
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage get =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.freedesktop.FileManager1") << QString("OpenWindowsWithLocations");
    // A property read must not start a file manager that is not running.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, static_cast<int>(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = reply.arguments().front();
    // Get wraps the property in a variant of its own, so there are two layers to open: the
    // QDBusVariant here, then the map inside it in decode.
    if (value.metaType() != QMetaType::fromType<QDBusVariant>())
        return std::nullopt;
    return decode(value.value<QDBusVariant>().variant());
}

std::optional<std::vector<std::string>> readWindowStack(const std::string& displayName) {
    if (displayName.empty() && std::getenv("DISPLAY") == nullptr)
        return std::nullopt;
    // xcb_connect returns an object even when it fails, and that one must be disconnected too, so
    // the deleter is in place before the error check.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    const xcb_atom_t stacking = XAtom::existing(connection.get(), "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t objectPath = XAtom::existing(connection.get(), "_GTK_WINDOW_OBJECT_PATH");
    if (screen == nullptr || stacking == XCB_ATOM_NONE)
        return std::nullopt;
    auto* reply = xcb_get_property_reply(
        connection.get(),
        xcb_get_property(connection.get(), 0, screen->root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (reply == nullptr)
        return std::nullopt;
    std::vector<xcb_window_t> windows;
    if (reply->format == 32) {
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        // The length is in bytes and a window id takes 4, so a 12-byte value holds 3 windows.
        windows.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    std::vector<std::string> paths;
    // An empty stack differs from none: frontLocation then finds no match, whereas none would let
    // it fall back to a lone window.
    if (objectPath == XCB_ATOM_NONE)
        return paths;
    // The list runs bottom to top.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        // Windows without the property, or gone since the list was read, are skipped; the rest
        // keep their front-to-back order.
        if (auto path = textProperty(connection.get(), *window, objectPath))
            paths.push_back(*path);
    }
    return paths;
}

std::optional<std::string> frontLocation(const OpenWindows& openWindows,
                                         const std::optional<std::vector<std::string>>& windowStack) {
    const auto activeLocation = [](const std::vector<std::string>& locations) -> std::optional<std::string> {
        if (locations.empty())
            return std::nullopt;
        return locations.front();
    };
    if (!windowStack) {
        if (openWindows.size() != 1)
            return std::nullopt;
        return activeLocation(openWindows.begin()->second);
    }
    // Paths missing from the map belong to windows the file manager did not report. With the stack
    // "/w/3", "/w/1" and only "/w/1" in the map, the result is the first location of "/w/1". A
    // match with no locations ends the search with none; windows further back are not tried.
    for (const std::string& window : *windowStack) {
        const auto found = openWindows.find(window);
        if (found != openWindows.end())
            return activeLocation(found->second);
    }
    return std::nullopt;
}

} // namespace veltrip::FileManagerWindowLocations
