/*
 * Binds global shortcuts through the desktop portal over D-Bus, as a chain of asynchronous steps.
 * The constructor asks for the portal's version, and decideRoute() records whether there is a
 * route. bindThroughDesktop() then has a session created and the shortcuts bound in it; each
 * request ends in a Response signal, from which onResponse() picks the next step by step_. The
 * outcome goes to the stored answer, which stays set for later changes and failures. withdraw()
 * raises generation_, so that late call replies of an abandoned attempt are ignored.
 */
#include "VeltripDesktop/PortalGlobalHotkeys.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <fmt/format.h>

#include <algorithm>

namespace veltrip {

namespace {

// One entry of the portal's lists of shortcuts, a(sa{sv}): the shortcut's id and its properties.
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};

// The structure brackets and the field order produce the (sa{sv}) signature; the reading operator
// below has to follow the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace veltrip

// The macro specialises a Qt template, so it has to stand at global scope; the namespace is closed
// and reopened around it.
Q_DECLARE_METATYPE(veltrip::PortalShortcutEntry)

namespace veltrip {

namespace {

constexpr const char* requestInterface = "org.freedesktop.portal.Request";
constexpr const char* sessionInterface = "org.freedesktop.portal.Session";

// The portal's answers to a request.
constexpr uint responseSuccess = 0;
// Kept apart from the other non-zero answers: onResponse() reports this one as refused and the
// rest as failed.
constexpr uint responseCancelled = 1;

// A map nested in a D-Bus message may still be packed in a QDBusArgument, which toMap() does not
// open, so that form is unpacked here.
QVariantMap mapOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// A handle may come as an object path or as a plain string; as text, both can be compared with
// session_.
QString pathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// The g format drops trailing zeros: 1500 ms reads "1.5 s" and 2000 ms reads "2 s".
std::string seconds(std::chrono::milliseconds bound) {
    return fmt::format("{:g} s", static_cast<double>(bound.count()) / 1000.0);
}

} // namespace

PortalGlobalHotkeys::PortalGlobalHotkeys() : PortalGlobalHotkeys(QString(), Bounds{}) {}

PortalGlobalHotkeys::PortalGlobalHotkeys(QString connectionName, Bounds bounds)
    : connectionName_(std::move(connectionName)), bounds_(bounds) {
    // QtDBus has to know both types before the list is sent in BindShortcuts or read back in
    // takeBound().
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    responseBound_.setSingleShot(true);
    // One timer serves both requests, so step_ tells which bound ran out.
    connect(&responseBound_, &QTimer::timeout, this, [this] {
        fail("it did not answer within " + seconds(step_ == Step::binding ? bounds_.bind : bounds_.call));
    });

    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        // No route handler can be set this early, so the route is stored directly; a later
        // bindThroughDesktop() reports the reason.
        route_ = Route::none;
        noRouteReason_ = "there is no session bus to reach its portal on";
        return;
    }
    // Asked without waiting: a portal that has to start first, or never answers, holds up nothing.
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, objectPath, "org.freedesktop.DBus.Properties", "Get");
    get << QString(interface) << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(
        connection.asyncCall(get, static_cast<int>(bounds_.probe.count())), &context_);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            const QString error = reply.error().name();
            // NoReply is what a timed-out call gives, so a silent portal gets a different reason
            // from one that is absent or lacks the interface.
            noRouteReason_ = error == QLatin1String("org.freedesktop.DBus.Error.NoReply")
                                 ? "its portal did not answer within " + seconds(bounds_.probe)
                             : error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                                 ? std::string("no desktop portal runs in this session")
                                 : "its portal offers no global shortcuts (" + error.toStdString() + ")";
            decideRoute(Route::none);
            return;
        }
        bool isNumber = false;
        const uint version = reply.value().variant().toUInt(&isNumber);
        if (!isNumber || version < 1) {
            noRouteReason_ = "its portal offers no global shortcuts";
            decideRoute(Route::none);
            return;
        }
        decideRoute(Route::desktop);
    });
}

PortalGlobalHotkeys::~PortalGlobalHotkeys() {
    // Closes an open request or session with the portal as well; the stored answer is dropped
    // without being called.
    unbindThroughDesktop();
}

QDBusConnection PortalGlobalHotkeys::bus() const {
    return connectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName_);
}

// Single hotkeys cannot be registered here: each call returns unavailable and leaves the Ref as it
// was.
int PortalGlobalHotkeys::registerHotkey(const std::string&, std::uint32_t, const HotkeyID&, Ref&) {
    return unavailable;
}

void PortalGlobalHotkeys::unregisterHotkey(Ref) {}

// The number returned is the handler's key for removeHandler(); the counter only moves forward, so
// a removed handler's number is not handed out next.
int PortalGlobalHotkeys::installHandler(Handler handler) {
    handlers_.emplace(nextHandler_, std::move(handler));
    return nextHandler_++;
}

void PortalGlobalHotkeys::removeHandler(int handler) {
    handlers_.erase(handler);
}

// Nothing is grabbed here, so there is no release to wait for and the callback runs before this
// returns.
void PortalGlobalHotkeys::afterHotkeysReleased(std::function<void()> then) {
    then();
}

void PortalGlobalHotkeys::setRouteHandler(std::function<void()> decided) {
    routeDecided_ = std::move(decided);
}

void PortalGlobalHotkeys::decideRoute(Route route) {
    route_ = route;
    // A binding asked for during the probe has been waiting with its answer stored; it goes on now
    // or learns that there is no route.
    if (answer_) {
        if (route == Route::desktop)
            createSession();
        else
            finish(DesktopBinding{DesktopBinding::Outcome::unavailable, {}, noRouteReason_});
    }
    if (routeDecided_) {
        // Called through a copy, since the handler may replace routeDecided_ while it runs.
        const auto decided = routeDecided_;
        decided();
    }
}

// Replaces any earlier binding, whose answer is dropped uncalled. The new answer may be called
// more than once: with the first outcome, then again when the triggers change or the session ends.
void PortalGlobalHotkeys::bindThroughDesktop(std::vector<DesktopShortcut> shortcuts, BindingAnswer answer) {
    unbindThroughDesktop();
    shortcuts_ = std::move(shortcuts);
    answer_ = std::move(answer);
    switch (route_) {
    case Route::desktop:
        createSession();
        break;
    case Route::checking:
        // The probe's answer goes on from here.
        break;
    case Route::grabs:
    case Route::none:
        // Queued, so that the caller gets control back before its answer runs. If it binds again
        // or unbinds in the meantime, generation_ has moved on and this answer is dropped.
        QMetaObject::invokeMethod(
            &context_,
            [this, generation = generation_] {
                if (generation == generation_)
                    finish(DesktopBinding{DesktopBinding::Outcome::unavailable, {}, noRouteReason_});
            },
            Qt::QueuedConnection);
        break;
    }
}

// withdraw() calls no answer and the answer is then cleared, so whoever unbinds hears nothing more
// from this binding.
void PortalGlobalHotkeys::unbindThroughDesktop() {
    withdraw();
    answer_ = {};
    shortcuts_.clear();
    binding_ = {};
}

// A fresh token for each request gives each a path of its own, so a late Response to an earlier
// request does not match request_.
QString PortalGlobalHotkeys::nextToken() {
    return QStringLiteral("veltrip%1").arg(nextToken_++);
}

// Works out the request's path before the portal returns it: for the bus name ":1.42" and the
// token "veltrip3" it ends in "/request/1_42/veltrip3".
QString PortalGlobalHotkeys::requestPathFor(const QString& token) const {
    QString sender = bus().baseService();
    sender.remove(0, sender.startsWith(':') ? 1 : 0).replace('.', '_');
    return QStringLiteral("%1/request/%2/%3").arg(objectPath, sender, token);
}

void PortalGlobalHotkeys::createSession() {
    step_ = Step::creatingSession;
    const QString token = nextToken();
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, "CreateSession");
    // The first token names the request, whose path is watched; the second is for the session,
    // whose real handle is read from the Response.
    call << QVariantMap{{"handle_token", token}, {"session_handle_token", nextToken()}};
    callForRequest(call, requestPathFor(token), bounds_.call);
}

void PortalGlobalHotkeys::bindShortcuts() {
    step_ = Step::binding;
    QList<PortalShortcutEntry> entries;
    // The shortcut's name serves as its portal id, by which takeBound() and onActivated() find it
    // again. The trigger is only a preference; the one in force is read back from the results.
    for (const auto& shortcut : shortcuts_)
        entries.push_back({QString::fromStdString(shortcut.name),
                           {{"description", QString::fromStdString(shortcut.description)},
                            {"preferred_trigger", QString::fromStdString(preferredTrigger(
                                                      shortcut.modifiers, shortcut.letter))}}});
    const QString token = nextToken();
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, "BindShortcuts");
    // No parent window: the app's windows are X11 ones the portal could not place a dialog over.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(entries) << QString()
         << QVariantMap{{"handle_token", token}};
    // This request may wait for the user to decide, so it has a longest wait of its own.
    callForRequest(call, requestPathFor(token), bounds_.bind);
}

void PortalGlobalHotkeys::callForRequest(QDBusMessage call, const QString& expectedRequest,
                                         std::chrono::milliseconds bound) {
    // Watched before the call, so that an answer sent right after the reply is not missed.
    watchRequest(expectedRequest);
    // Two waits start here: this timer for the Response signal, and the call's own timeout below
    // for the plain method reply. A reply alone does not stop the timer.
    responseBound_.start(bound);
    auto* watcher =
        new QDBusPendingCallWatcher(bus().asyncCall(call, static_cast<int>(bounds_.call.count())), &context_);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation = generation_] {
        watcher->deleteLater();
        // withdraw() has run since the call was made, so this reply, even an error, must not
        // disturb a newer attempt.
        if (generation != generation_)
            return;
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            fail(reply.error().name() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
                     ? "it did not answer within " + seconds(bounds_.call)
                     : "its portal answered with the error " + reply.error().name().toStdString());
            return;
        }
        // A portal older than the predictable request paths answers on one of its own.
        const QString path = reply.value().path();
        if (path != request_ && !path.isEmpty())
            watchRequest(path);
    });
}

// One request is watched at a time: the old subscription is removed while request_ still holds its
// path.
void PortalGlobalHotkeys::watchRequest(const QString& path) {
    unwatchRequest();
    request_ = path;
    // QDBusConnection finds the slot by its text, so the name and parameter type here have to
    // match the declaration exactly.
    bus().connect(service, request_, requestInterface, "Response", this, SLOT(onResponse(QDBusMessage)));
}

void PortalGlobalHotkeys::unwatchRequest() {
    if (request_.isEmpty())
        return;
    bus().disconnect(service, request_, requestInterface, "Response", this, SLOT(onResponse(QDBusMessage)));
    request_.clear();
}

void PortalGlobalHotkeys::onResponse(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    // The size test also guards the reads of arguments 0 and 1 below.
    if (message.path() != request_ || arguments.size() < 2)
        return;
    // The watch and the timer end before the next step, because bindShortcuts() sets up both again
    // for its own request.
    unwatchRequest();
    responseBound_.stop();
    const uint response = arguments[0].toUInt();
    const QVariantMap results = mapOf(arguments[1]);
    if (response == responseCancelled) {
        // Refusing is a choice and not a failure, so no reason is given. If the session was still
        // being created, there is none to close and closeSession() does nothing.
        closeSession();
        step_ = Step::idle;
        finish(DesktopBinding{DesktopBinding::Outcome::refused, {}, {}});
        return;
    }
    if (response != responseSuccess) {
        fail("it ended the request");
        return;
    }
    if (step_ == Step::creatingSession) {
        session_ = pathOf(results.value("session_handle"));
        if (session_.isEmpty()) {
            fail("its portal opened no session");
            return;
        }
        // Subscribed before the shortcuts are bound, so that no signal sent right after the
        // binding is missed. stopWatchingSession() has to undo each of these.
        QDBusConnection connection = bus();
        connection.connect(service, session_, sessionInterface, "Closed", this,
                           SLOT(onSessionClosed(QDBusMessage)));
        connection.connect(service, objectPath, interface, "Activated", this,
                           SLOT(onActivated(QDBusMessage)));
        connection.connect(service, objectPath, interface, "Deactivated", this,
                           SLOT(onDeactivated(QDBusMessage)));
        connection.connect(service, objectPath, interface, "ShortcutsChanged", this,
                           SLOT(onShortcutsChanged(QDBusMessage)));
        portalWatcher_ =
            new QDBusServiceWatcher(service, connection, QDBusServiceWatcher::WatchForUnregistration, this);
        // Only while it watches this session: a watcher may report one departure more than once.
        connect(portalWatcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                [this, watcher = portalWatcher_] {
                    if (watcher == portalWatcher_)
                        fail("its portal stopped");
                });
        bindShortcuts();
        return;
    }
    // From here on, activations and changes are accepted; before this step both are ignored. It is
    // set before the answer runs, which may already start something else.
    step_ = Step::bound;
    binding_.outcome = DesktopBinding::Outcome::bound;
    takeBound(results.value("shortcuts"));
    answer();
}

// Rebuilds the triggers from the portal's list. A shortcut the portal left out gets no entry, and
// a value that is not a packed D-Bus list leaves the triggers empty.
void PortalGlobalHotkeys::takeBound(const QVariant& shortcuts) {
    QList<PortalShortcutEntry> entries;
    if (shortcuts.metaType() == QMetaType::fromType<QDBusArgument>())
        entries = qdbus_cast<QList<PortalShortcutEntry>>(shortcuts.value<QDBusArgument>());
    binding_.triggers.clear();
    // In the order asked; ids the app never asked for are not its shortcuts.
    for (const auto& shortcut : shortcuts_) {
        const QString name = QString::fromStdString(shortcut.name);
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&name](const PortalShortcutEntry& e) { return e.id == name; });
        if (entry != entries.end())
            binding_.triggers.emplace_back(
                shortcut.name, entry->properties.value("trigger_description").toString().toStdString());
    }
}

// The shortcut signals are subscribed on the portal's common object, so the session handle in the
// first argument tells which ones are meant for this session. Callers read argument 1 afterwards
// and rely on the size test here.
bool PortalGlobalHotkeys::forThisSession(const QDBusMessage& message) const {
    const QList<QVariant> arguments = message.arguments();
    return !session_.isEmpty() && arguments.size() >= 2 && pathOf(arguments[0]) == session_;
}

void PortalGlobalHotkeys::onActivated(const QDBusMessage& message) {
    if (!forThisSession(message) || step_ != Step::bound)
        return;
    const std::string name = message.arguments()[1].toString().toStdString();
    // The signal carries the name sent as id, while handlers expect the HotkeyID, so the shortcut
    // is looked up first.
    const auto shortcut = std::find_if(shortcuts_.begin(), shortcuts_.end(),
                                       [&name](const DesktopShortcut& s) { return s.name == name; });
    if (shortcut == shortcuts_.end())
        return;
    // Holding the keys may repeat the activation; one press is one action.
    if (reportsReleases_ && held_.contains(name))
        return;
    held_.insert(name);
    // Queued, so that handlers run after this slot has returned. The id is copied because
    // shortcuts_ may have been replaced by then.
    QMetaObject::invokeMethod(
        &context_,
        [this, id = shortcut->id] {
            // A handler may install or remove handlers.
            const auto handlers = handlers_;
            for (const auto& [token, handler] : handlers) {
                // The first handler to return noErr takes the press, and the remaining ones are
                // not asked.
                if (handler(id) == noErr)
                    return;
            }
        },
        Qt::QueuedConnection);
}

void PortalGlobalHotkeys::onDeactivated(const QDBusMessage& message) {
    if (!forThisSession(message))
        return;
    // Until a first release is seen, held_ blocks nothing: with a portal that reports no releases,
    // each shortcut would otherwise work just once. After that, press, repeat, release, press
    // makes two actions.
    reportsReleases_ = true;
    held_.erase(message.arguments()[1].toString().toStdString());
}

void PortalGlobalHotkeys::onShortcutsChanged(const QDBusMessage& message) {
    if (!forThisSession(message) || step_ != Step::bound)
        return;
    // Only the triggers are replaced; the outcome stays bound, and the same answer is called again
    // with the new list.
    takeBound(message.arguments()[1]);
    answer();
}

void PortalGlobalHotkeys::onSessionClosed(const QDBusMessage& message) {
    if (message.path() != session_ || session_.isEmpty())
        return;
    // Closed by the portal: nothing left to close.
    stopWatchingSession();
    // Cleared before fail(), whose withdraw() would otherwise send Close to a session that is
    // already gone.
    session_.clear();
    fail("it closed the shortcuts' session");
}

// Stored first, since answer() passes on binding_ and takes no argument.
void PortalGlobalHotkeys::finish(DesktopBinding binding) {
    binding_ = std::move(binding);
    answer();
}

// Ends the current attempt at whatever step it is, without telling anyone. The request's Close
// goes out before unwatchRequest(), which empties the path it is sent to.
void PortalGlobalHotkeys::withdraw() {
    ++generation_;
    // A request still open may hold a question to the user that no longer needs an answer.
    if (!request_.isEmpty())
        bus().send(QDBusMessage::createMethodCall(service, request_, requestInterface, "Close"));
    unwatchRequest();
    closeSession();
    responseBound_.stop();
    step_ = Step::idle;
}

void PortalGlobalHotkeys::fail(const std::string& reason) {
    // Everything is closed and step_ is idle before the answer runs, so the answer may start a new
    // binding at once without this one undoing it.
    withdraw();
    finish(DesktopBinding{DesktopBinding::Outcome::failed, {}, reason});
}

void PortalGlobalHotkeys::answer() {
    // Empty when nothing is bound or being bound. It is not cleared after a call, so later changes
    // reach the same caller.
    if (!answer_)
        return;
    // The answer may withdraw the binding, and with it itself.
    const auto answer = answer_;
    answer(binding_);
}

void PortalGlobalHotkeys::closeSession() {
    if (session_.isEmpty())
        return;
    // The signals are disconnected before Close is sent, so that ending the session here is not
    // taken for a failure. session_ is cleared last because both steps need it.
    stopWatchingSession();
    bus().send(QDBusMessage::createMethodCall(service, session_, sessionInterface, "Close"));
    session_.clear();
}

// Has to run while session_ is still set, because a disconnect only works with the same path,
// interface and slot as the connect in onResponse().
void PortalGlobalHotkeys::stopWatchingSession() {
    QDBusConnection connection = bus();
    connection.disconnect(service, session_, sessionInterface, "Closed", this,
                          SLOT(onSessionClosed(QDBusMessage)));
    connection.disconnect(service, objectPath, interface, "Activated", this, SLOT(onActivated(QDBusMessage)));
    connection.disconnect(service, objectPath, interface, "Deactivated", this,
                          SLOT(onDeactivated(QDBusMessage)));
    connection.disconnect(service, objectPath, interface, "ShortcutsChanged", this,
                          SLOT(onShortcutsChanged(QDBusMessage)));
    // Possibly from inside its own signal.
    if (portalWatcher_ != nullptr)
        portalWatcher_->deleteLater();
    // Deletion is deferred, so the watcher may still report; with the pointer cleared, its handler
    // no longer matches and does nothing.
    portalWatcher_ = nullptr;
    // Held keys and the knowledge that releases are reported belong to one session; a name left
    // here could block the first press in the next.
    held_.clear();
    reportsReleases_ = false;
}

// Builds the trigger text with modifiers in a fixed order, whatever their bits: controlBit and
// shiftBit with "K" give "CTRL+SHIFT+k". Without modifiers only the lower-case letter is left.
std::string PortalGlobalHotkeys::preferredTrigger(std::uint32_t modifiers, const std::string& letter) {
    std::string trigger;
    if (modifiers & controlBit)
        trigger += "CTRL+";
    if (modifiers & optionBit)
        trigger += "ALT+";
    if (modifiers & shiftBit)
        trigger += "SHIFT+";
    if (modifiers & commandBit)
        trigger += "LOGO+";
    return trigger + QString::fromStdString(letter).toLower().toStdString();
}

} // namespace veltrip
