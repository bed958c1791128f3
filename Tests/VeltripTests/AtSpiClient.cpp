/*
 * Talks AT-SPI over a private D-Bus connection: the constructor asks the session bus for the
 * accessibility bus's address, and the other requests go through call(), which keeps turning the
 * caller's event loop until the answer arrives. The readers unpack those answers and give an empty
 * value when a reply carries nothing. find() walks the object tree with them, and waitFor() and
 * findAnywhere() are built on find(). listenTo() and applications() address the registry instead
 * of an application.
 */
#include "AtSpiClient.h"

#include "EventCeiling.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>

#include <deque>

namespace veltrip::testing {

namespace {

constexpr int answerCeilingMs = eventCeilingMilliseconds;

const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");

// Unpacks an array of (bus name, object path) structures, the form in which AT-SPI hands over
// object references. The begin and end calls have to mirror that nesting exactly, since
// QDBusArgument reads strictly in order.
std::vector<AtSpiClient::Object> references(const QDBusArgument& argument) {
    std::vector<AtSpiClient::Object> objects;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        objects.push_back({service, path.path()});
    }
    argument.endArray();
    return objects;
}

// Qt keeps connections by name, and connecting under a name already in use returns the existing
// connection. The counter gives each client its own, so destroying one client doesn't cut off
// another.
QString connectionName() {
    static int made = 0;
    return QStringLiteral("veltrip-atspi-client-%1").arg(++made);
}

} // namespace

// QDBusConnection has no default constructor, so the member starts from a name under which nothing
// is registered, which yields a disconnected connection. If the address can't be had it stays that
// way and connected() returns false.
AtSpiClient::AtSpiClient(std::function<void()> turn)
    : turn_(std::move(turn)), connection_(QStringLiteral("unconnected")) {
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // This request blocks without running turn_, unlike those made through call().
    const QDBusMessage address = QDBusConnection::sessionBus().call(ask, QDBus::Block, answerCeilingMs);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
        return;
    connection_ = QDBusConnection::connectToBus(address.arguments().at(0).toString(), connectionName());
}

AtSpiClient::~AtSpiClient() {
    // A connection that was never made has an empty name, and then there is nothing to close.
    if (!connection_.name().isEmpty())
        QDBusConnection::disconnectFromBus(connection_.name());
}

QDBusMessage AtSpiClient::call(const Object& object, const QString& interface, const QString& method,
                               const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    // Sent asynchronously because the object may live in this very process: a blocking call would
    // stop the event loop that has to produce the answer.
    QDBusPendingCall pending = connection_.asyncCall(message, answerCeilingMs);
    QElapsedTimer timer;
    timer.start();
    // D-Bus gives up by itself at the ceiling and finishes the call with an error reply. The extra
    // second lets that happen first, so the NoAnswer error is left for a call that still hasn't
    // finished after it.
    while (!pending.isFinished() && timer.elapsed() < answerCeilingMs + 1000)
        turn_();
    return pending.isFinished() ? pending.reply()
                                : QDBusMessage::createError(QStringLiteral("veltrip.NoAnswer"), method);
}

QVariant AtSpiClient::property(const Object& object, const QString& interface, const QString& name) {
    const QDBusMessage reply = call(object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps its result in a D-Bus variant, so the value has to be unwrapped before
    // callers convert it.
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

void AtSpiClient::listenTo(const QStringList& events) {
    const Object registryObject{registry, QStringLiteral("/org/a11y/atspi/registry")};
    // Each registration is waited for before the next is sent, and its answer is dropped. The
    // empty list and string are the remaining arguments of RegisterEvent.
    for (const QString& event : events)
        call(registryObject, registry, QStringLiteral("RegisterEvent"), {event, QStringList(), QString()});
}

std::vector<AtSpiClient::Object> AtSpiClient::applications() {
    // The registry presents the running applications as the children of its own root object.
    return children({registry, QStringLiteral("/org/a11y/atspi/accessible/root")});
}

QString AtSpiClient::name(const Object& object) {
    return property(object, accessible, QStringLiteral("Name")).toString();
}

QString AtSpiClient::description(const Object& object) {
    return property(object, accessible, QStringLiteral("Description")).toString();
}

QString AtSpiClient::roleName(const Object& object) {
    const QDBusMessage reply = call(object, accessible, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().at(0).toString();
}

std::vector<AtSpiClient::Object> AtSpiClient::children(const Object& object) {
    const QDBusMessage reply = call(object, accessible, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return references(reply.arguments().at(0).value<QDBusArgument>());
}

bool AtSpiClient::has(const Object& object, State state) {
    const QDBusMessage reply = call(object, accessible, QStringLiteral("GetState"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    std::vector<unsigned> words;
    const QDBusArgument argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        unsigned word = 0;
        argument >> word;
        words.push_back(word);
    }
    argument.endArray();
    // The state set arrives as an array of 32-bit words, and a state's number is its bit position
    // across them: showing, 25, is bit 25 of word 0, while a state numbered 33 would be bit 1 of
    // word 1. The size check makes a set that is too short count as not having the state.
    const auto bit = static_cast<unsigned>(state);
    return bit / 32 < words.size() && (words[bit / 32] & (1u << (bit % 32))) != 0;
}

QStringList AtSpiClient::actions(const Object& object) {
    const QString action = QStringLiteral("org.a11y.atspi.Action");
    const int count = property(object, action, QStringLiteral("NActions")).toInt();
    QStringList names;
    for (int index = 0; index < count; ++index) {
        const QDBusMessage reply = call(object, action, QStringLiteral("GetName"), {index});
        // A name that comes back without arguments is kept as an empty string, so that positions
        // in the list still equal the action indexes act() passes to DoAction.
        names << (reply.arguments().isEmpty() ? QString() : reply.arguments().at(0).toString());
    }
    return names;
}

bool AtSpiClient::act(const Object& object, const QString& action) {
    // DoAction takes an index, not a name, so the names are read first. With duplicate names the
    // first one is run.
    const int index = actions(object).indexOf(action);
    if (index < 0)
        return false;
    const QDBusMessage reply =
        call(object, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {index});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().at(0).toBool();
}

QString AtSpiClient::text(const Object& object) {
    const QDBusMessage reply =
        call(object, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
    return reply.arguments().isEmpty() ? QString() : reply.arguments().at(0).toString();
}

QRect AtSpiClient::extents(const Object& object) {
    // Declared unsigned because the C++ type decides the D-Bus type sent, and GetExtents expects
    // an unsigned coordinate type.
    constexpr unsigned screenCoordinates = 0;
    const QDBusMessage reply = call(object, QStringLiteral("org.a11y.atspi.Component"),
                                    QStringLiteral("GetExtents"), {screenCoordinates});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    const QDBusArgument box = reply.arguments().at(0).value<QDBusArgument>();
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return QRect(x, y, width, height);
}

bool AtSpiClient::setText(const Object& object, const QString& text) {
    const QDBusMessage reply = call(object, QStringLiteral("org.a11y.atspi.EditableText"),
                                    QStringLiteral("SetTextContents"), {text});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().at(0).toBool();
}

std::optional<AtSpiClient::Object> AtSpiClient::find(const Object& root, const QString& roleName,
                                                     const QString& name, std::optional<State> having) {
    std::deque<Object> queue{root};
    while (!queue.empty()) {
        const Object object = queue.front();
        queue.pop_front();
        // The parameters hide the methods of the same name, hence this->. The role is compared
        // first, so that name and state, each a further round trip, are requested only for objects
        // whose role fits.
        if (this->roleName(object) == roleName && (name.isEmpty() || this->name(object) == name) &&
            (!having || has(object, *having)))
            return object;
        for (const Object& child : children(object))
            queue.push_back(child);
    }
    return std::nullopt;
}

std::optional<AtSpiClient::Object> AtSpiClient::waitFor(const Object& root, const QString& roleName,
                                                        const QString& name, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (auto found = find(root, roleName, name))
            return found;
        // The time is checked after a search, so even 0 milliseconds gives one full look, and a
        // slow search can run past the limit.
        if (timer.elapsed() >= milliseconds)
            return std::nullopt;
        turn_();
    }
}

std::optional<AtSpiClient::Object> AtSpiClient::findAnywhere(const QString& roleName, const QString& name) {
    // Applications are searched one after another in the registry's order, so a deep match in an
    // earlier one wins over a shallow match in a later one.
    for (const Object& application : applications()) {
        if (auto found = find(application, roleName, name))
            return found;
    }
    return std::nullopt;
}

} // namespace veltrip::testing
