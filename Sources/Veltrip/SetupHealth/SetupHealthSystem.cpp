/*
 * Gathers the real answers Setup Health needs: real() works out paths and callbacks from the
 * running process, and startAndPrepareFileManager() is the callback that talks to the session bus.
 * That function works in a fixed order: it starts the owner of the file manager service, asks
 * which process owns it, derives the kind from that process and then turns on the kind's title
 * setting if it has one. A failure that ends it early is returned in the step's error, while its
 * notes keep what was found or done until then.
 */
#include "Veltrip/SetupHealth/SetupHealthSystem.h"

#include "VeltripCore/SetupHealth/FileManagerKind.h"
#include "VeltripDesktop/FileManagerTitleSetting.h"
#include "VeltripDesktop/FinderAutomation.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/InstallLayout.h"
#include "VeltripPlatform/XdgPaths.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace veltrip {

namespace {

constexpr const char* fileManagerService = "org.freedesktop.FileManager1";
// A file manager started cold on a busy machine takes seconds.
constexpr int startTimeoutMilliseconds = 25000;

SetupHealthSystem::FileManagerStep startAndPrepareFileManager() {
    SetupHealthSystem::FileManagerStep step;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        step.error = "no session bus";
        return step;
    }
    QDBusMessage start = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "StartServiceByName");
    // The flags argument has to be unsigned: Qt marshals by C++ type and the bus method takes a
    // UINT32, so a plain 0 would not match its signature.
    start << QString(fileManagerService) << 0u;
    const QDBusMessage started = bus.call(start, QDBus::Block, startTimeoutMilliseconds);
    if (started.type() != QDBusMessage::ReplyMessage) {
        step.error = "no file manager starts for " + std::string(fileManagerService) + ": " +
                     started.errorMessage().toStdString();
        return step;
    }
    // 1: started now, 2: already running.
    const bool startedNow = !started.arguments().isEmpty() && started.arguments().front().toUInt() == 1;
    QDBusMessage askPid =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    askPid << QString(fileManagerService);
    const QDBusMessage pid = bus.call(askPid, QDBus::Block, 2000);
    // A failed or empty pid reply is not an error. The kind becomes other and the step goes on,
    // because the service itself is known to run by now.
    const FileManagerKind kind =
        pid.type() == QDBusMessage::ReplyMessage && !pid.arguments().isEmpty()
            ? fileManagerKindOfProcess(static_cast<int>(pid.arguments().front().toUInt()))
            : FileManagerKind::other;
    step.notes.push_back(std::string(startedNow ? "started " : "found ") + std::string(toString(kind)) +
                         " as " + fileManagerService);
    if (!FileManagerTitleSetting::exists(kind))
        return step;
    // A setting that is already on is left untouched and only noted. Any answer other than true
    // leads on to turnOn().
    if (FileManagerTitleSetting::isOn(kind, bus) == true) {
        step.notes.push_back(FileManagerTitleSetting::name(kind) + " is already on");
        return step;
    }
    if (auto failure = FileManagerTitleSetting::turnOn(kind, bus)) {
        step.error = "could not turn on " + FileManagerTitleSetting::name(kind) + ": " + *failure;
        return step;
    }
    step.notes.push_back(
        "turned on " + FileManagerTitleSetting::name(kind) +
        (FileManagerTitleSetting::takesEffectAfterRestart(kind)
             ? ", so its windows name their folders once " + std::string(toString(kind)) +
                   " is restarted; a running " + std::string(toString(kind)) + " ignores it"
             : std::string(", so its windows name their folders; windows already open do once they show "
                           "another folder")));
    return step;
}

} // namespace

SetupHealthSystem SetupHealthSystem::real() {
    const std::string app = FileSystem::canonicalPath("/proc/self/exe").value_or("/proc/self/exe");
    // The slash is kept in the folder part: "/usr/bin/veltrip" has its last slash at 8, so
    // substr(0, 9) gives "/usr/bin/" and the menu program becomes "/usr/bin/veltrip-extension".
    const auto slash = app.rfind('/');
    // waylandSession is not named here, so it keeps the default from its declaration.
    return SetupHealthSystem{
        .appProgram = app,
        .extensionProgram = app.substr(0, slash + 1) + "veltrip-extension",
        .otherCopies = InstallLayout::isInstalled(app) ? EntryProgram::OtherCopies::takeOver
                                                       : EntryProgram::OtherCopies::keep,
        .windowManager = [] { return WindowManagerCheck::describe(); },
        .finderAutomation =
            [](bool askUserIfNeeded) { return DBusFinderAutomation().status(askUserIfNeeded); },
        .prepareFileManager = startAndPrepareFileManager,
        .start =
            [](const std::string& program, const std::vector<std::string>& arguments) {
                return ProcessStarter::start(program, arguments, XdgPaths::home());
            },
    };
}

} // namespace veltrip
