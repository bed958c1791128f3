#include "VeltripDesktop/FileManagerTitleSetting.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripPlatform/ChildProcess.h"
#include "VeltripPlatform/ProcessStarter.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace veltrip::FileManagerTitleSetting {

namespace {

constexpr const char* nemoSchema = "org.nemo.preferences";
constexpr const char* nemoKey = "show-full-path-titles";
constexpr const char* thunarChannel = "thunar";
constexpr const char* thunarProperty = "/misc-full-path-in-window-title";
constexpr int busTimeoutMilliseconds = 2000;

ChildProcess::Result gsettings(const std::vector<std::string>& arguments) {
    const auto program = ProcessStarter::findOnPath("gsettings");
    if (!program) {
        ChildProcess::Result missing;
        missing.startError = "gsettings is not installed";
        return missing;
    }
    ChildProcess::Options options;
    options.captureOutput = true;
    return ChildProcess::run(*program, arguments, options);
}

QDBusMessage xfconf(const char* method) {
    return QDBusMessage::createMethodCall("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", method);
}

} // namespace

bool exists(FileManagerKind kind) {
    return kind == FileManagerKind::nemo || kind == FileManagerKind::thunar;
}

std::optional<bool> isOn(FileManagerKind kind, QDBusConnection bus) {
    switch (kind) {
    case FileManagerKind::nemo: {
        const auto result = gsettings({"get", nemoSchema, nemoKey});
        if (!result.started() || result.exitStatus != 0)
            return std::nullopt;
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
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const QVariant value = reply.arguments().front().value<QDBusVariant>().variant();
        if (value.metaType() != QMetaType::fromType<bool>())
            return std::nullopt;
        return value.toBool();
    }
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::other:
        return std::nullopt;
    }
    return std::nullopt;
}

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
        set << QString(thunarChannel) << QString(thunarProperty) << QVariant::fromValue(QDBusVariant(true));
        const QDBusMessage reply = bus.call(set, QDBus::Block, busTimeoutMilliseconds);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return reply.errorMessage().toStdString();
        return std::nullopt;
    }
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::other:
        return std::string("no such preference");
    }
    return std::string("no such preference");
}

std::string name(FileManagerKind kind) {
    switch (kind) {
    case FileManagerKind::nemo:
        return std::string(nemoSchema) + " " + nemoKey;
    case FileManagerKind::thunar:
        return std::string("xfconf ") + thunarChannel + " " + thunarProperty;
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::other:
        return {};
    }
    return {};
}

} // namespace veltrip::FileManagerTitleSetting
