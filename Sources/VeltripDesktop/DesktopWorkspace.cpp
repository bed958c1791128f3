#include "VeltripDesktop/DesktopWorkspace.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/DesktopApplications.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/ProcessStarter.h"
#include "VeltripPlatform/XdgPaths.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

#include <set>

namespace veltrip {

namespace {

constexpr auto fileManagerService = "org.freedesktop.FileManager1";
constexpr auto fileManagerPath = "/org/freedesktop/FileManager1";
constexpr auto fileManagerInterface = "org.freedesktop.FileManager1";
// Long enough for a file manager that the bus has to start first.
constexpr int showItemsTimeoutMs = 10000;

// Detached, its output nowhere: a child of the app would write into the app's own error stream.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    const auto found = ProcessStarter::findOnPath(program);
    return found && ProcessStarter::start(*found, arguments, XdgPaths::home()).started();
}

void openEnclosingFolders(const std::vector<std::string>& paths, const DesktopWorkspace::Launcher& launch) {
    std::set<std::string> opened;
    for (const auto& path : paths) {
        const std::string folder = ReferenceFormat::parent(path);
        if (!opened.insert(folder).second)
            continue;
        if (!launch("xdg-open", {folder}))
            VTLog::write("reveal: xdg-open could not be started for " + folder);
    }
}

} // namespace

DesktopWorkspace::DesktopWorkspace() : DesktopWorkspace(QDBusConnection::sessionBus(), startDetached) {}

DesktopWorkspace::DesktopWorkspace(QDBusConnection bus, Launcher launch)
    : bus_(std::move(bus)), launch_(std::move(launch)) {}

void DesktopWorkspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    if (!bus_.isConnected()) {
        VTLog::write("reveal: no session bus, opening the enclosing folder of " + LogFormat::list(paths));
        openEnclosingFolders(paths, launch_);
        return;
    }
    QStringList uris;
    for (const auto& path : paths)
        uris << QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
    auto call = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath, fileManagerInterface,
                                               QStringLiteral("ShowItems"));
    call << uris << QString();

    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, showItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [paths, launch = launch_](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<> reply = *finished;
                         if (reply.isError()) {
                             VTLog::write("reveal: file manager did not show the items (" +
                                          reply.error().message().toStdString() +
                                          "), opening the enclosing folder of " + LogFormat::list(paths));
                             openEnclosingFolders(paths, launch);
                         }
                         finished->deleteLater();
                     });
}

void DesktopWorkspace::open(const std::string& path) {
    // A folder goes to the file manager the Shelf follows, which is not always the desktop's default
    // handler of folders.
    if (!FileSystem::isDirectory(path) || !bus_.isConnected()) {
        openWithDefaultHandler(path);
        return;
    }
    auto call = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath, fileManagerInterface,
                                               QStringLiteral("ShowFolders"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded)}
         << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, showItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [path, launch = launch_](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<> reply = *finished;
                         if (reply.isError()) {
                             VTLog::write("open: file manager did not show the folder (" +
                                          reply.error().message().toStdString() + "), opening " + path +
                                          " with xdg-open");
                             if (!launch("xdg-open", {path}))
                                 VTLog::write("open: xdg-open could not be started for " + path);
                         }
                         finished->deleteLater();
                     });
}

void DesktopWorkspace::openWithDefaultHandler(const std::string& path) {
    if (!launch_("xdg-open", {path}))
        VTLog::write("open: xdg-open could not be started for " + path);
}

std::optional<std::string> DesktopWorkspace::applicationNameToOpenURL(const std::string& url) {
    const QString scheme = QUrl(QString::fromStdString(url), QUrl::StrictMode).scheme();
    if (scheme.isEmpty())
        return std::nullopt;
    return DesktopApplications::defaultHandlerName("x-scheme-handler/" + scheme.toLower().toStdString());
}

bool DesktopWorkspace::openURL(const std::string& url) {
    const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
    return link.isValid() && QDesktopServices::openUrl(link);
}

} // namespace veltrip
