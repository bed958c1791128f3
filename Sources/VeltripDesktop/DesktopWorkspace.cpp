#include "VeltripDesktop/DesktopWorkspace.h"

#include "VeltripDesktop/FileManagerBus.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/RevealTargets.h"
#include "VeltripCore/Foundation/FileURI.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripPlatform/DesktopApplications.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/ProcessStarter.h"
#include "VeltripPlatform/XdgPaths.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

#include <fmt/format.h>

#include <functional>

namespace veltrip {

namespace {

// Long enough for a file manager that the bus has to start first.
constexpr int showItemsTimeoutMs = 10000;
// A reveal of items from many folders opens this many windows at most.
constexpr std::size_t maxRevealedFolders = 3;

// Detached, its output nowhere: a child of the app would write into the app's own error stream.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    const auto found = ProcessStarter::findOnPath(program);
    return found && ProcessStarter::start(*found, arguments, XdgPaths::home()).started();
}

void openFolder(const std::string& folder, const DesktopWorkspace::Launcher& launch) {
    if (!launch("xdg-open", {folder}))
        VTLog::write("reveal: xdg-open could not be started for " + folder);
}

bool isStillWithTheFileManager(const QDBusError& error) {
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
           error.type() == QDBusError::TimedOut;
}

// Hands `path` to the FileManager1 owner's `method`. `refused` runs only when the file manager
// turned the call down or nobody took it: one that has not answered yet may still be working
// through it (a slow start, a busy desktop), and a second way in now would open the folder twice.
// The call's watcher belongs to `calls`: a call still unanswered when that goes is let go with it.
void askFileManager(QDBusConnection& bus, QObject& calls, const QString& method, const std::string& path,
                    const std::string& logPrefix, const std::string& subject,
                    std::function<void(const std::string& reason)> refused) {
    auto call = QDBusMessage::createMethodCall(FileManagerBus::service, FileManagerBus::path,
                                               FileManagerBus::interface, method);
    call << QStringList{QString::fromStdString(FileURI::fromPath(path))} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMs), &calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [logPrefix, subject, refused = std::move(refused)](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<> reply = *finished;
                         finished->deleteLater();
                         if (!reply.isError())
                             return;
                         const std::string reason = reply.error().message().toStdString();
                         if (isStillWithTheFileManager(reply.error())) {
                             VTLog::write(logPrefix + ": file manager has not answered for " + subject +
                                          " (" + reason + "), not opening the folder a second way");
                             return;
                         }
                         refused(reason);
                     });
}

} // namespace

DesktopWorkspace::DesktopWorkspace() : DesktopWorkspace(QDBusConnection::sessionBus(), startDetached) {}

DesktopWorkspace::DesktopWorkspace(QDBusConnection bus, Launcher launch)
    : bus_(std::move(bus)), launch_(std::move(launch)) {}

void DesktopWorkspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
    auto groups = RevealTargets::byFolder(paths);
    if (groups.size() > maxRevealedFolders) {
        std::vector<std::string> rest;
        for (auto it = groups.begin() + maxRevealedFolders; it != groups.end(); ++it)
            rest.push_back(it->folder);
        VTLog::write(fmt::format("reveal: showing the first {} of {} folders; not shown: {}",
                                 maxRevealedFolders, groups.size(), LogFormat::list(rest)));
        groups.resize(maxRevealedFolders);
    }
    for (const auto& group : groups)
        showFolderItems(group.folder, group.items);
}

void DesktopWorkspace::showFolderItems(const std::string& folder, const std::vector<std::string>& items) {
    if (!bus_.isConnected()) {
        VTLog::write("reveal: no session bus, opening the folder " + folder);
        openFolder(folder, launch_);
        return;
    }
    // GNOME Files, Nemo and Thunar open a window for every item they are given, items of one folder
    // included, each selecting its own item: 300 renamed photos were 300 windows. One item per
    // folder gives one window, on the folder, with its first item selected.
    askFileManager(bus_, pendingCalls_, QStringLiteral("ShowItems"), items.front(), "reveal", folder,
                   [folder, launch = launch_](const std::string& reason) {
                       VTLog::write("reveal: file manager did not show the items (" + reason +
                                    "), opening the folder " + folder);
                       openFolder(folder, launch);
                   });
}

void DesktopWorkspace::open(const std::string& path) {
    // A folder goes to the file manager the Shelf follows, which is not always the desktop's default
    // handler of folders.
    if (!FileSystem::isDirectory(path) || !bus_.isConnected()) {
        openWithDefaultHandler(path);
        return;
    }
    askFileManager(bus_, pendingCalls_, QStringLiteral("ShowFolders"), path, "open", path,
                   [path, launch = launch_](const std::string& reason) {
                       VTLog::write("open: file manager did not show the folder (" + reason + "), opening " +
                                    path + " with xdg-open");
                       if (!launch("xdg-open", {path}))
                           VTLog::write("open: xdg-open could not be started for " + path);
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
