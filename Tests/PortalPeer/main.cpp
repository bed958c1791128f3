// The desktop portal's global shortcuts on the session bus, played for the agent in a desktop test
// or a trial by hand. Arguments: "--bind-answer success|cancelled|ended|noResponse" and any number of
// "--trigger ID=KEYS" (the keys a user chose; empty for none). Prints "ready" once it owns the
// portal's name; then each line on its standard input is a command: "press ID" (a press and its
// release), "close" (the portal ends the session). Ends at the end of its input.
#include "FakeShortcutsPortal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QStringList>

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    veltrip::testing::FakeShortcutsPortal portal(QDBusConnection::sessionBus().name());
    const QStringList arguments = application.arguments();
    for (qsizetype index = 1; index + 1 < arguments.size(); index += 2) {
        const QString& value = arguments[index + 1];
        if (arguments[index] == "--bind-answer") {
            using Answer = veltrip::testing::FakeShortcutsPortal::Answer;
            portal.bindAnswer = value == "cancelled"    ? Answer::cancelled
                                : value == "ended"      ? Answer::ended
                                : value == "noResponse" ? Answer::noResponse
                                                        : Answer::success;
        } else if (arguments[index] == "--trigger") {
            portal.chosenTriggers[value.section('=', 0, 0)] = value.section('=', 1);
        }
    }
    if (!portal.start()) {
        std::cerr << "portal peer: the portal's name is taken or there is no session bus\n";
        return 1;
    }
    std::cout << "ready" << std::endl;

    // Read by hand rather than through a buffered stream: the notifier fires only for bytes still
    // unread on the descriptor, so lines arriving together must all be taken from one read.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString command = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (command.startsWith("press "))
                portal.press(command.mid(6));
            else if (command == "close")
                portal.closeSession();
        }
    });
    return QCoreApplication::exec();
}
