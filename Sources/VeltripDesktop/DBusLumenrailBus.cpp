/*
 * Listens on the session bus for announcement signals and for names that disappear, and passes
 * both to the registered handlers. A signal goes through decode, which turns its one dictionary
 * argument into lists of doubles by key, before the handlers run. The helpers above it exist
 * because a value can arrive as a plain Qt type, wrapped in a D-Bus variant, or as a QDBusArgument
 * still to be unpacked. Each bus subscription is set up by the first observer and shared by later
 * ones.
 */
#include "VeltripDesktop/DBusLumenrailBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMetaType>

namespace veltrip {

namespace {

// Accepts only the listed number types. Strings and booleans give none, although QVariant itself
// could convert them. Very large 64-bit integers, beyond 2^53, can lose precision as doubles.
std::optional<double> numberOf(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toDouble();
    default:
        break;
    }
    // A D-Bus variant is a box around another value, so it is opened and the content judged by the
    // same rules, however deep the nesting.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return numberOf(value.value<QDBusVariant>().variant());
    return std::nullopt;
}

// T has to be the element type that the array's signature names, such as uint for "au", since
// qdbus_cast reads the data as that type.
template <class T> std::vector<double> demarshalNumbers(const QDBusArgument& argument) {
    std::vector<double> numbers;
    for (T number : qdbus_cast<QList<T>>(argument))
        numbers.push_back(static_cast<double>(number));
    return numbers;
}

std::optional<std::vector<double>> numbersOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return numbersOf(value.value<QDBusVariant>().variant());
    // Qt leaves arrays it does not unpack itself in a QDBusArgument. The signature selects the
    // type to read: "ai" holding 1 and 2 is read as int and gives 1.0 and 2.0. A signature not
    // listed here, such as "as", gives none.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        const QString signature = argument.currentSignature();
        if (signature == "ad")
            return demarshalNumbers<double>(argument);
        if (signature == "ai")
            return demarshalNumbers<int>(argument);
        if (signature == "au")
            return demarshalNumbers<uint>(argument);
        if (signature == "ax")
            return demarshalNumbers<qlonglong>(argument);
        if (signature == "at")
            return demarshalNumbers<qulonglong>(argument);
        if (signature == "an")
            return demarshalNumbers<short>(argument);
        if (signature == "aq")
            return demarshalNumbers<ushort>(argument);
        if (signature == "av") {
            std::vector<double> numbers;
            for (const QDBusVariant& element : qdbus_cast<QList<QDBusVariant>>(argument)) {
                auto number = numberOf(element.variant());
                // One element that is not a number rejects the whole list; skipping it would shift
                // the positions of those after it.
                if (!number)
                    return std::nullopt;
                numbers.push_back(*number);
            }
            return numbers;
        }
        return std::nullopt;
    }
    // A string is turned away before any list conversion is tried. An empty list does pass and
    // gives an empty vector, which is not the same as none.
    if (value.metaType().id() == QMetaType::QString || !value.canConvert<QVariantList>())
        return std::nullopt;
    std::vector<double> numbers;
    for (const QVariant& element : value.value<QVariantList>()) {
        auto number = numberOf(element);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

// Takes a map Qt has already unpacked, or unpacks one whose signature is exactly "a{sv}", text
// keys with variant values. A dictionary with any other value type gives none.
std::optional<QVariantMap> dictionaryOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == "a{sv}")
            return qdbus_cast<QVariantMap>(argument);
    }
    return std::nullopt;
}

} // namespace

DBusLumenrailBus::DBusLumenrailBus() = default;

// Anything malformed gives an empty announcement, which a caller cannot tell from a dictionary
// that had no entries.
LumenrailBus::Announcement DBusLumenrailBus::decode(const QList<QVariant>& arguments) {
    if (arguments.size() != 1)
        return {};
    const auto dictionary = dictionaryOf(arguments.front());
    if (!dictionary)
        return {};
    Announcement announcement;
    for (auto entry = dictionary->cbegin(); entry != dictionary->cend(); ++entry) {
        auto numbers = numbersOf(entry.value());
        // One malformed entry makes the whole announcement untrustworthy.
        if (!numbers)
            return {};
        announcement[entry.key().toStdString()] = std::move(*numbers);
    }
    return announcement;
}

void DBusLumenrailBus::observeAnnouncements(std::function<void(const Announcement&)> handler) {
    announcementHandlers_.push_back(std::move(handler));
    // The flag holds the result of connect, so after a failed attempt the next observer tries
    // again. Once connected, further handlers only join the list; a second connection would
    // deliver each signal twice.
    if (listeningForAnnouncements_)
        return;
    // The empty service and path match any sender and any object, so only the interface and the
    // member name filter what arrives.
    listeningForAnnouncements_ = QDBusConnection::sessionBus().connect(
        QString(), QString(), interface, announcementMember, this, SLOT(onAnnouncement(QDBusMessage)));
}

void DBusLumenrailBus::observeTerminations(std::function<void(const std::string&)> handler) {
    terminationHandlers_.push_back(std::move(handler));
    // One watcher serves all the handlers. It is created with this object as parent, so Qt deletes
    // it along with this object.
    if (terminationWatcher_ != nullptr)
        return;
    // A trailing "*" watches the name and every name below it.
    terminationWatcher_ = new QDBusServiceWatcher(QString::fromLatin1(interface) + QLatin1Char('*'),
                                                  QDBusConnection::sessionBus(),
                                                  QDBusServiceWatcher::WatchForUnregistration, this);
    connect(terminationWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &DBusLumenrailBus::onNameOwnerChanged);
}

// A signal has no reply, so nothing is returned or waited for. Whatever is announced afterwards
// reaches the handlers of observeAnnouncements, which should be registered before this is called.
void DBusLumenrailBus::requestAnnouncements() {
    QDBusConnection::sessionBus().send(QDBusMessage::createSignal(requestPath, interface, requestMember));
}

// Asks the bus for its names and then for the process behind each match, and returns the first
// process id it gets. The prefix is compared as plain text, so "a.b" also matches "a.bc". Both
// queries wait for the bus to answer.
std::optional<std::int32_t> DBusLumenrailBus::runningProcess(const std::string& prefix) {
    QDBusConnectionInterface* busInterface = QDBusConnection::sessionBus().interface();
    if (busInterface == nullptr)
        return std::nullopt;
    const QDBusReply<QStringList> names = busInterface->registeredServiceNames();
    if (!names.isValid())
        return std::nullopt;
    const QString wanted = QString::fromStdString(prefix);
    for (const QString& name : names.value()) {
        if (!name.startsWith(wanted))
            continue;
        const QDBusReply<uint> pid = busInterface->servicePid(name);
        // A program can leave the bus between the two queries; its reply is then invalid and the
        // search goes on with the next name.
        if (pid.isValid())
            return static_cast<std::int32_t>(pid.value());
    }
    return std::nullopt;
}

// Decodes once and gives every handler the same result. A malformed signal is not dropped: the
// handlers are called with an empty announcement.
void DBusLumenrailBus::onAnnouncement(const QDBusMessage& message) {
    const Announcement announcement = decode(message.arguments());
    for (const auto& handler : announcementHandlers_)
        handler(announcement);
}

void DBusLumenrailBus::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
    // Unique names (":1.42") belong to connections, not programs.
    if (!newOwner.isEmpty() || name.startsWith(':'))
        return;
    // Runs once for each lost name, so a program that held two watched names is reported twice,
    // each time with the full name.
    for (const auto& handler : terminationHandlers_)
        handler(name.toStdString());
}

} // namespace veltrip
