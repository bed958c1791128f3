/*
 * Reads and turns on the preference that puts the full folder path into a file manager's window
 * titles. Each kind keeps it elsewhere: Nemo's is reached by running gsettings, Thunar's by calls
 * to Xfconf on the given bus, Dolphin's in its settings file. The same constants serve reading,
 * writing and naming, so the three stay on one setting. The calls block until the program, the bus
 * or the file has answered.
 */
#include "VeltripDesktop/FileManagerTitleSetting.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/SetupHealth/KdeConfigText.h"
#include "VeltripPlatform/ChildProcess.h"
#include "VeltripPlatform/FileRead.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/ProcessStarter.h"
#include "VeltripPlatform/XdgPaths.h"

#include <QDBusMessage>
#include <QDBusVariant>

#include <cstring>
#include <sys/stat.h>

namespace veltrip::FileManagerTitleSetting {

namespace {

constexpr const char* nemoSchema = "org.nemo.preferences";
constexpr const char* nemoKey = "show-full-path-titles";
constexpr const char* thunarChannel = "thunar";
constexpr const char* thunarProperty = "/misc-full-path-in-window-title";
constexpr const char* dolphinGroup = "General";
constexpr const char* dolphinKey = "ShowFullPathInTitlebar";
// Limits each Xfconf call only; a gsettings run is not bound by it.
constexpr int busTimeoutMilliseconds = 2000;

std::string dolphinSettingsPath() {
    return XdgPaths::configHome() + "/dolphinrc";
}

ChildProcess::Result gsettings(const std::vector<std::string>& arguments) {
    const auto program = ProcessStarter::findOnPath("gsettings");
    // A missing program is reported in the same shape as a failed start, so callers have one case
    // to handle and turnOn can pass the text on.
    if (!program) {
        ChildProcess::Result missing;
        missing.startError = "gsettings is not installed";
        return missing;
    }
    ChildProcess::Options options;
    // isOn needs the standard output for the value, turnOn the error stream for its message.
    options.captureOutput = true;
    return ChildProcess::run(*program, arguments, options);
}

// Only builds the call. The caller appends channel, property and, for a write, the value, in that
// order.
QDBusMessage xfconf(const char* method) {
    return QDBusMessage::createMethodCall("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", method);
}

} // namespace

bool exists(FileManagerKind kind) {
    // A kind added here needs its own case in isOn, turnOn and name as well; the kinds without a
    // preference share the last cases there.
    return kind == FileManagerKind::nemo || kind == FileManagerKind::thunar ||
           kind == FileManagerKind::dolphin;
}

bool takesEffectAfterRestart(FileManagerKind kind) {
    return kind == FileManagerKind::dolphin;
}

// False means known to be off, also by default; empty means the state could not be told, so the
// two must not be treated alike.
std::optional<bool> isOn(FileManagerKind kind, QDBusConnection bus) {
    switch (kind) {
    case FileManagerKind::nemo: {
        const auto result = gsettings({"get", nemoSchema, nemoKey});
        if (!result.started() || result.exitStatus != 0)
            return std::nullopt;
        // gsettings ends its output with a newline, which has to go before the comparison.
        const std::string value = Text::trimmed(result.standardOutput);
        if (value == "true")
            return true;
        if (value == "false")
            return false;
        return std::nullopt;
    }
    case FileManagerKind::thunar: {
        if (!bus.isConnected())
            return std::nullopt;
        QDBusMessage get = xfconf("GetProperty");
        get << QString(thunarChannel) << QString(thunarProperty);
        const QDBusMessage reply = bus.call(get, QDBus::Block, busTimeoutMilliseconds);
        // Thunar keeps a preference in its channel only once it differs from the default, off.
        if (reply.type() == QDBusMessage::ErrorMessage &&
            reply.errorName() == "org.xfce.Xfconf.Error.PropertyNotFound")
            return false;
        // Comes after the test for PropertyNotFound, which is an error reply too and would
        // otherwise turn "off by default" into "unknown".
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        // Xfconf wraps the value in a D-Bus variant, so it is unwrapped before its type can be
        // checked.
        const QVariant value = reply.arguments().front().value<QDBusVariant>().variant();
        // toBool would also convert numbers and strings, so a value of another type is turned away
        // first.
        if (value.metaType() != QMetaType::fromType<bool>())
            return std::nullopt;
        return value.toBool();
    }
    case FileManagerKind::dolphin: {
        const auto settings = FileRead::whole(dolphinSettingsPath());
        // Dolphin keeps a setting in its file only once it differs from the default, off.
        if (settings.missing())
            return false;
        if (!settings.ok())
            return std::nullopt;
        const auto on = KdeConfigText::boolValue(settings.bytes, dolphinGroup, dolphinKey);
        // A second lookup parts two cases in which boolValue gives nothing: no value at all means
        // the default, off, while a value it could not take as a boolean stays unknown.
        if (!on && !KdeConfigText::value(settings.bytes, dolphinGroup, dolphinKey))
            return false;
        return on;
    }
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::caja:
    case FileManagerKind::other:
        return std::nullopt;
    }
    return std::nullopt;
}

// Empty means success here; a text is the reason for the failure.
std::optional<std::string> turnOn(FileManagerKind kind, QDBusConnection bus) {
    switch (kind) {
    case FileManagerKind::nemo: {
        const auto result = gsettings({"set", nemoSchema, nemoKey, "true"});
        if (!result.started())
            return *result.startError;
        if (result.exitStatus != 0)
            return "gsettings exited " + std::to_string(result.exitStatus) + ": " +
                   Text::trimmed(result.standardError);
        return std::nullopt;
    }
    case FileManagerKind::thunar: {
        if (!bus.isConnected())
            return std::string("no session bus");
        QDBusMessage set = xfconf("SetProperty");
        // The QDBusVariant makes the argument a D-Bus variant, as SetProperty expects; a bare bool
        // would go out as a plain boolean and not fit the method's signature.
        set << QString(thunarChannel) << QString(thunarProperty) << QVariant::fromValue(QDBusVariant(true));
        const QDBusMessage reply = bus.call(set, QDBus::Block, busTimeoutMilliseconds);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return reply.errorMessage().toStdString();
        return std::nullopt;
    }
    case FileManagerKind::dolphin: {
        const std::string path = dolphinSettingsPath();
        const auto settings = FileRead::whole(path);
        // A missing file is fine and starts out as empty text. One that exists but cannot be read
        // stops here, as writing would replace all the user's other settings with this single key.
        if (!settings.ok() && !settings.missing())
            return path + ": " + std::strerror(settings.errorNumber);
        // Written whole under a temporary name, with the rest of the user's settings as they were, and
        // as private as KDE keeps them.
        struct stat status {};
        // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644. A new
        // file gets 0600.
        const mode_t mode =
            settings.ok() && ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0600;
        // The folder may not exist yet, and the temporary file needs it.
        if (const auto made = FileWrite::makeFolders(XdgPaths::configHome(), 0700); !made.ok)
            return XdgPaths::configHome() + ": " + made.error;
        const auto written =
            FileWrite::atomically(path,
                                  KdeConfigText::withValue(settings.ok() ? settings.bytes : std::string(),
                                                           dolphinGroup, dolphinKey, "true"),
                                  mode);
        if (!written.ok)
            return path + ": " + written.error;
        return std::nullopt;
    }
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::caja:
    case FileManagerKind::other:
        return std::string("no such preference");
    }
    return std::string("no such preference");
}

// Names the setting by where it is kept, such as "dolphinrc [General] ShowFullPathInTitlebar";
// empty for the kinds that exists() denies.
std::string name(FileManagerKind kind) {
    switch (kind) {
    case FileManagerKind::nemo:
        return std::string(nemoSchema) + " " + nemoKey;
    case FileManagerKind::thunar:
        return std::string("xfconf ") + thunarChannel + " " + thunarProperty;
    case FileManagerKind::dolphin:
        return "dolphinrc [" + std::string(dolphinGroup) + "] " + dolphinKey;
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::caja:
    case FileManagerKind::other:
        return {};
    }
    return {};
}

} // namespace veltrip::FileManagerTitleSetting
