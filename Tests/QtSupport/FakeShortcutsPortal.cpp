/*
 * Plays the desktop portal's global shortcuts service over one named D-Bus connection. Once start
 * has put the object on the bus and taken the service name, incoming calls arrive at
 * handleMessage, which notes what was asked in the object's fields and answers as offer,
 * sessionAnswer and bindAnswer dictate. CreateSession sets the session path and BindShortcuts the
 * bound list. The signals from press, changeTriggers and closeSession draw on these, so a client
 * has to make both calls before such signals mean anything to it.
 */
#include "FakeShortcutsPortal.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace veltrip::testing {
namespace {

// a(sa{sv}) on the wire.
struct FakePortalShortcut {
    QString id;
    QVariantMap properties;
};

// Writes the fields in the order the reading operator takes them; the two must stay in step, or
// the signature changes and lists no longer decode.
QDBusArgument& operator<<(QDBusArgument& argument, const FakePortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FakePortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace veltrip::testing

// The macro has to stand at global scope, hence the namespace closed above and reopened below.
Q_DECLARE_METATYPE(veltrip::testing::FakePortalShortcut)

namespace veltrip::testing {
namespace {

constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";

// A map received inside a message is still packed as a QDBusArgument and must be unpacked by a
// cast; toMap alone would give an empty map for it.
QVariantMap mapArgument(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

FakeShortcutsPortal::FakeShortcutsPortal(QString connectionName)
    : connectionName_(std::move(connectionName)) {
    // Both the element and its list need registering before a list is sent or read; the list's
    // signature is built from the element's.
    qDBusRegisterMetaType<FakePortalShortcut>();
    qDBusRegisterMetaType<QList<FakePortalShortcut>>();
}

FakeShortcutsPortal::~FakeShortcutsPortal() {
    QDBusConnection(connectionName_).unregisterObject(portalPath, QDBusConnection::UnregisterTree);
}

// The object is registered before the name is taken, so a client that sees the name appear finds
// something behind it. SubPath also brings in calls on the session and request paths below
// portalPath. False when the name is already owned.
bool FakeShortcutsPortal::start() {
    QDBusConnection connection(connectionName_);
    // Started again after a stop, the object is still there.
    return (connection.objectRegisteredAt(portalPath) != nullptr ||
            connection.registerVirtualObject(portalPath, this, QDBusConnection::SubPath)) &&
           connection.registerService("org.freedesktop.portal.Desktop");
}

// Gives up only the name; the object stays registered and the recorded state is kept, as when a
// portal drops off the bus.
void FakeShortcutsPortal::stop() {
    QDBusConnection(connectionName_).unregisterService("org.freedesktop.portal.Desktop");
}

// Turns a requested trigger into the text a user would be shown: "CTRL+SHIFT+a" becomes
// "Ctrl+Shift+A". Modifiers match in capitals only, and whatever else stands between plus signs is
// put in upper case.
QString FakeShortcutsPortal::described(const QString& preferredTrigger) {
    QStringList parts = preferredTrigger.split('+');
    for (QString& part : parts) {
        if (part == QLatin1String("CTRL"))
            part = QStringLiteral("Ctrl");
        else if (part == QLatin1String("ALT"))
            part = QStringLiteral("Alt");
        else if (part == QLatin1String("SHIFT"))
            part = QStringLiteral("Shift");
        else if (part == QLatin1String("LOGO"))
            part = QStringLiteral("Meta");
        else
            part = part.toUpper();
    }
    return parts.join('+');
}

QString FakeShortcutsPortal::introspect(const QString&) const {
    return {};
}

// Sender ":1.42" with token "t7" gives ".../request/1_42/t7". The client can work out the same
// path beforehand and listen there before it calls.
QString FakeShortcutsPortal::requestPath(const QDBusMessage& message, const QString& token) const {
    QString sender = message.service().mid(1);
    sender.replace('.', '_');
    return QStringLiteral("%1/request/%2/%3").arg(portalPath, sender, token);
}

void FakeShortcutsPortal::answerRequest(const QDBusMessage& message, const QDBusConnection& connection,
                                        const QString& request, Answer answer, const QVariantMap& results) {
    // Without a reply the caller is left waiting for its own timeout; noResponse below differs in
    // that the call returns but its Response signal never comes.
    if (answer == Answer::noReply)
        return;
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    uint code = 0;
    switch (answer) {
    case Answer::success:
        break;
    case Answer::cancelled:
        code = 1;
        break;
    case Answer::ended:
        code = 2;
        break;
    case Answer::noResponse:
    case Answer::noReply:
        return;
    }
    QDBusMessage response = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
    // Results travel only with code 0; a cancelled or ended request carries an empty map.
    response << code << (code == 0 ? results : QVariantMap{});
    connection.send(response);
}

QVariant FakeShortcutsPortal::boundList() const {
    QList<FakePortalShortcut> list;
    for (const auto& shortcut : bound_) {
        if (leftOut.contains(shortcut.id))
            continue;
        // An entry in chosenTriggers wins even when it is empty, which stands for a shortcut
        // without keys; only an id with no entry falls back to its preferred trigger.
        const auto chosen = chosenTriggers.find(shortcut.id);
        list.push_back(
            {shortcut.id,
             {{"description", shortcut.description},
              {"trigger_description",
               chosen != chosenTriggers.end() ? chosen->second : described(shortcut.preferredTrigger)}}});
    }
    return QVariant::fromValue(list);
}

// True means the call was dealt with, even when nothing was sent back; false leaves the error
// reply to Qt.
bool FakeShortcutsPortal::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == "Get") {
        ++versionReads;
        // This local hides the member of the same name, which BindShortcuts fills.
        const bool asked = arguments.size() == 2 && arguments[0].toString() == shortcutsInterface &&
                           arguments[1].toString() == "version";
        if (offer == Offer::silence)
            return true;
        // The version goes out wrapped in a QDBusVariant because Get returns a variant, not a bare
        // number.
        if (offer == Offer::noInterface || !asked)
            connection.send(
                message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs", "No such interface"));
        else
            connection.send(
                message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(1))))));
        return true;
    }
    if (message.interface() == QLatin1String("org.freedesktop.portal.Session") && member == "Close") {
        sessionsClosed.push_back(message.path());
        connection.send(message.createReply());
        return true;
    }
    if (message.interface() == QLatin1String("org.freedesktop.portal.Request") && member == "Close") {
        requestsClosed.push_back(message.path());
        connection.send(message.createReply());
        return true;
    }
    if (message.interface() != QLatin1String(shortcutsInterface))
        return false;
    if (member == "CreateSession" && !arguments.isEmpty()) {
        const QVariantMap options = mapArgument(arguments[0]);
        ++sessionsCreated;
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        // The path is stored whatever sessionAnswer is, and a later CreateSession replaces it.
        session = QStringLiteral("%1/session/%2/%3")
                      .arg(portalPath, sender, options.value("session_handle_token").toString());
        // The documented type of the handle in the results is a string.
        answerRequest(message, connection, requestPath(message, options.value("handle_token").toString()),
                      sessionAnswer, {{"session_handle", session}});
        return true;
    }
    if (member == "BindShortcuts" && arguments.size() == 4) {
        bindSignature = message.signature();
        bindSession = arguments[0].value<QDBusObjectPath>().path();
        asked.clear();
        for (const auto& shortcut :
             qdbus_cast<QList<FakePortalShortcut>>(arguments[1].value<QDBusArgument>()))
            asked.push_back({shortcut.id, shortcut.properties.value("description").toString(),
                             shortcut.properties.value("preferred_trigger").toString()});
        // Must precede the boundList call below, which reads bound_. It is set even when the bind
        // is then cancelled.
        bound_ = asked;
        parentWindow = arguments[2].toString();
        const QVariantMap options = mapArgument(arguments[3]);
        answerRequest(message, connection, requestPath(message, options.value("handle_token").toString()),
                      bindAnswer, {{"shortcuts", boundList()}});
        return true;
    }
    // Also reached by a known method with the wrong number of arguments, such as BindShortcuts
    // with three.
    connection.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", member));
    return true;
}

// An empty sessionPath means the current session; another path sends the signals in that session's
// name. With release false the shortcut stays held down.
void FakeShortcutsPortal::press(const QString& id, bool release, const QString& sessionPath) {
    QDBusConnection connection(connectionName_);
    const QDBusObjectPath path(sessionPath.isEmpty() ? session : sessionPath);
    QDBusMessage activated = QDBusMessage::createSignal(portalPath, shortcutsInterface, "Activated");
    activated << QVariant::fromValue(path) << id << qulonglong(1000) << QVariantMap{};
    connection.send(activated);
    if (!release)
        return;
    QDBusMessage deactivated = QDBusMessage::createSignal(portalPath, shortcutsInterface, "Deactivated");
    deactivated << QVariant::fromValue(path) << id << qulonglong(1100) << QVariantMap{};
    connection.send(deactivated);
}

// Replaces the whole map, so an id missing from triggers goes back to its preferred keys in the
// list sent.
void FakeShortcutsPortal::changeTriggers(const std::map<QString, QString>& triggers) {
    chosenTriggers = triggers;
    QDBusMessage changed = QDBusMessage::createSignal(portalPath, shortcutsInterface, "ShortcutsChanged");
    changed << QVariant::fromValue(QDBusObjectPath(session)) << boundList();
    QDBusConnection(connectionName_).send(changed);
}

void FakeShortcutsPortal::closeSession() {
    // Sent from the session's own path, unlike the shortcut signals, which come from portalPath.
    QDBusMessage closed = QDBusMessage::createSignal(session, "org.freedesktop.portal.Session", "Closed");
    closed << QVariantMap{};
    QDBusConnection(connectionName_).send(closed);
}

} // namespace veltrip::testing
