#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantMap>

#include <map>
#include <set>
#include <vector>

namespace veltrip::testing {

// The desktop portal's global shortcuts, played on a bus of the test's own: it owns
// "org.freedesktop.portal.Desktop", answers the version of its GlobalShortcuts interface, opens
// sessions and binds shortcuts through request objects that answer with a Response signal, as the
// test sets, and sends Activated, Deactivated, ShortcutsChanged and a session's Closed when told.
// Written from the interface's documentation, apart from the app's own code.
class FakeShortcutsPortal final : public QDBusVirtualObject {
public:
    // How a call is answered: its request's Response with success (0), cancelled by the user (1)
    // or ended otherwise (2); a reply and then no Response; or no reply at all.
    enum class Answer { success, cancelled, ended, noResponse, noReply };
    // What a read of the interface's version gives: 1, an error as where the interface is
    // missing, or nothing.
    enum class Offer { version, noInterface, silence };

    struct Asked {
        QString id;
        QString description;
        QString preferredTrigger;
        bool operator==(const Asked&) const = default;
    };

    Offer offer = Offer::version;
    Answer sessionAnswer = Answer::success;
    Answer bindAnswer = Answer::success;
    // The keys the user chose in the desktop's dialog, by shortcut id; an empty text leaves a
    // shortcut without keys. Others get their preferred trigger, described as a desktop does
    // ("CTRL+ALT+s" as "Ctrl+Alt+S").
    std::map<QString, QString> chosenTriggers;
    // Shortcuts the desktop leaves out of what it bound.
    std::set<QString> leftOut;

    // What it was asked.
    int versionReads = 0;
    int sessionsCreated = 0;
    std::vector<QString> sessionsClosed;
    std::vector<QString> requestsClosed;
    QString bindSignature;
    QString bindSession;
    QString parentWindow;
    std::vector<Asked> asked;
    // The last session it opened.
    QString session;

    // On the connection of that name, which it then serves from.
    explicit FakeShortcutsPortal(QString connectionName);
    ~FakeShortcutsPortal() override;

    // Takes the portal's name and object; answers whether both were taken.
    bool start();
    // Gives the name up, as a portal that stops.
    void stop();

    // A press of the shortcut in `sessionPath` (the last session when empty): Activated, then
    // Deactivated when `release`.
    void press(const QString& id, bool release = true, const QString& sessionPath = {});
    // The user gave the bound shortcuts other keys.
    void changeTriggers(const std::map<QString, QString>& triggers);
    // The portal ends the last session.
    void closeSession();

    // The trigger a desktop describes for a preferred one ("CTRL+ALT+s" → "Ctrl+Alt+S").
    static QString described(const QString& preferredTrigger);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QString requestPath(const QDBusMessage& message, const QString& token) const;
    // Replies with the request object and answers on it as `answer` says.
    void answerRequest(const QDBusMessage& message, const QDBusConnection& connection, const QString& request,
                       Answer answer, const QVariantMap& results);
    QVariant boundList() const;

    QString connectionName_;
    // The shortcuts of the last binding, in the order asked.
    std::vector<Asked> bound_;
};

} // namespace veltrip::testing
