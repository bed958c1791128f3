/*
 * Pairs two sources to name the folder in front: the windows and locations a file manager
 * publishes over D-Bus, and the stacking order the X server keeps. readCurrentFolder first asks
 * for the open windows; when they arrive it reads the window stack and hands both to choose, which
 * matches them by object path and passes the winner's locations to folderOf. Failures along the
 * way become an empty optional or an empty list and end as noFolder. The default constructor wires
 * in the real bus and display readers, the other one takes substitutes.
 */
#include "VeltripDesktop/FinderWindowLocator.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QUrl>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace veltrip {

namespace {

constexpr const char* fileManagerService = "org.freedesktop.FileManager1";
constexpr const char* fileManagerPath = "/org/freedesktop/FileManager1";
constexpr int readTimeoutMilliseconds = 2000;

// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be examined
// counts as no folder.
bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Walks the D-Bus map by hand, because its keys may arrive as object paths or as plain strings.
// The signature is checked before anything is extracted, so a property of another shape gives none
// rather than a half-read map.
std::optional<FinderWindowLocator::OpenWindows> decodeOpenWindows(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const auto argument = value.value<QDBusArgument>();
    const QString signature = argument.currentSignature();
    const bool objectPathKeys = signature == "a{oas}";
    if (!objectPathKeys && signature != "a{sas}")
        return std::nullopt;
    FinderWindowLocator::OpenWindows windows;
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
        // Indexing creates the entry even when the location list is empty, so a window without
        // locations still counts as open and can still be the one in front.
        auto& list = windows[key.toStdString()];
        for (const QString& location : locations)
            list.push_back(location.toStdString());
    }
    argument.endMap();
    return windows;
}

// Asks without starting a file manager: a property read would activate one that is not running.
void readOpenWindowsFromSessionBus(
    std::function<void(std::optional<FinderWindowLocator::OpenWindows>)> answer) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* busInterface = bus.isConnected() ? bus.interface() : nullptr;
    // Asking the bus whether the name has an owner does not start the service, unlike a call
    // addressed to it. A failed query reads as false and ends here too.
    if (busInterface == nullptr || !busInterface->isServiceRegistered(fileManagerService).value()) {
        answer(std::nullopt);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath,
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QString(fileManagerService) << QString("OpenWindowsWithLocations");
    // The watcher has no parent; it deletes itself in the handler below, which also runs when the
    // timeout passes, since that arrives as an error reply.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, readTimeoutMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *finished;
                         if (reply.isError()) {
                             answer(std::nullopt);
                             return;
                         }
                         answer(decodeOpenWindows(reply.value().variant()));
                     });
}

std::optional<std::string> textProperty(xcb_connection_t* connection, xcb_window_t window,
                                        xcb_atom_t property) {
    // The length is counted in 32-bit units, so 1024 reads at most 4096 bytes of the property.
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    if (reply == nullptr)
        return std::nullopt;
    std::optional<std::string> text;
    // Format 8 means a string of bytes. It need not end in a zero, so the text is built from the
    // explicit length.
    if (reply->format == 8 && xcb_get_property_value_length(reply) > 0)
        text = std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

// The 1 asks for the atom only if it already exists. A name no client has ever used therefore
// comes back as XCB_ATOM_NONE instead of being created.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

std::optional<std::vector<std::string>> readWindowStackFromDisplay() {
    if (std::getenv("DISPLAY") == nullptr)
        return std::nullopt;
    // Opens a connection of its own for this one read. xcb_connect returns an object even on
    // failure, so success is tested with xcb_connection_has_error, and the deleter releases it on
    // each return path.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                            &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    const xcb_atom_t stacking = atom(connection.get(), "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t objectPath = atom(connection.get(), "_GTK_WINDOW_OBJECT_PATH");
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
        // The value length is in bytes and a window id takes four of them: 12 bytes give 3
        // windows.
        windows.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    std::vector<std::string> paths;
    // The stack is known here but no window carries an object path, so the answer is an empty
    // list, not none. For choose that means no match, whereas none would let a lone window win.
    if (objectPath == XCB_ATOM_NONE)
        return paths;
    // The list runs bottom to top.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        // Windows without the property belong to other kinds of applications and are left out; the
        // order of the rest is kept.
        if (auto path = textProperty(connection.get(), *window, objectPath))
            paths.push_back(*path);
    }
    return paths;
}

CurrentFinderFolder folderOf(const std::vector<std::string>& locations,
                             const std::function<bool(const std::string&)>& isDirectory) {
    if (locations.empty())
        return CurrentFinderFolder::noFolder();
    const QUrl url(QString::fromStdString(locations.front()));
    if (!url.isLocalFile())
        return CurrentFinderFolder::noFolder();
    const std::string path = url.toLocalFile().toStdString();
    if (path.empty() || path.front() != '/' || !isDirectory(path))
        return CurrentFinderFolder::noFolder();
    return CurrentFinderFolder::folder(path);
}

} // namespace

FinderWindowLocator::FinderWindowLocator()
    : FinderWindowLocator(readOpenWindowsFromSessionBus, readWindowStackFromDisplay) {}

FinderWindowLocator::FinderWindowLocator(OpenWindowsReader readOpenWindows, WindowStackReader readWindowStack)
    : readOpenWindows_(std::move(readOpenWindows)), readWindowStack_(std::move(readWindowStack)) {}

void FinderWindowLocator::readCurrentFolder(std::function<void(CurrentFinderFolder)> completion) {
    // The callback captures this, so the locator has to live until the reader has answered.
    readOpenWindows_([this, completion = std::move(completion)](std::optional<OpenWindows> openWindows) {
        if (!openWindows) {
            completion(CurrentFinderFolder::noFolder());
            return;
        }
        // The stack is read after the bus has answered, so the order is as fresh as possible when
        // the choice is made.
        completion(choose(*openWindows, readWindowStack_(), isDirectory));
    });
}

CurrentFinderFolder FinderWindowLocator::choose(const OpenWindows& openWindows,
                                                const std::optional<std::vector<std::string>>& windowStack,
                                                const std::function<bool(const std::string&)>& isDirectory) {
    if (!windowStack) {
        // With no order to go by, two open windows are as undecidable as zero.
        if (openWindows.size() != 1)
            return CurrentFinderFolder::noFolder();
        return folderOf(openWindows.begin()->second, isDirectory);
    }
    for (const std::string& window : *windowStack) {
        const auto found = openWindows.find(window);
        // The first match decides even when its location is no local folder: a window further back
        // is not offered in its place.
        if (found != openWindows.end())
            return folderOf(found->second, isDirectory);
    }
    return CurrentFinderFolder::noFolder();
}

} // namespace veltrip
