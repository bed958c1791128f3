/*
 * Checks how decode() turns a list of message arguments into an Announcement, and which names
 * leaving the session bus reach an observeTerminations() callback. The decode cases work on plain
 * QVariants and need no bus. The termination case uses a fixture that supplies a bus and points
 * the process's session address at it, then takes and drops names from a second connection while
 * the observer records what it is told.
 */
#include "EventPump.h"
#include "SharedSessionBus.h"
#include "TempHome.h"

#include "VeltripDesktop/DBusLumenrailBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using Announcement = LumenrailBus::Announcement;

QVariant list(std::initializer_list<QVariant> values) {
    return QVariantList(values);
}

TEST(DBusLumenrailBusTest, DecodesADictionaryOfNumberLists) {
    QVariantMap map;
    // Integers and doubles are mixed on purpose: 0 and 22 stay int inside their QVariants, yet
    // must compare equal as numbers.
    map["com.olvane.veltrip"] = list({100.0, 0, 22, 24.5});
    map["com.other"] = QVariant::fromValue(QList<double>{1, 2, 3, 4});
    // Covers a list inside a QDBusVariant, and a length other than four.
    map["com.wrapped"] = QVariant::fromValue(QDBusVariant(list({1, 2})));
    EXPECT_EQ(DBusLumenrailBus::decode({map}), (Announcement{{"com.olvane.veltrip", {100, 0, 22, 24.5}},
                                                             {"com.other", {1, 2, 3, 4}},
                                                             {"com.wrapped", {1, 2}}}));
}

// Each bad entry sits beside a good one, so an empty result shows that the good entry is dropped
// too.
TEST(DBusLumenrailBusTest, AnyMalformedPartEmptiesTheWholeAnnouncement) {
    QVariantMap good;
    good["com.olvane.veltrip"] = list({1, 2, 3, 4});
    QVariantMap textValue = good;
    textValue["com.other"] = QString("1,2,3,4");
    QVariantMap textInList = good;
    textInList["com.other"] = list({1, QString("2"), 3, 4});
    QVariantMap number = good;
    number["com.other"] = 5;

    EXPECT_EQ(DBusLumenrailBus::decode({textValue}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({textInList}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({number}), Announcement{});
    // The argument count matters as well: none, or two valid maps, gives nothing.
    EXPECT_EQ(DBusLumenrailBus::decode({}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({good, good}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({QString("com.olvane.veltrip")}), Announcement{});
    // The control case: the good map alone yields its one entry, so the empties above come from
    // what was added.
    EXPECT_EQ(DBusLumenrailBus::decode({good}).size(), 1u);
}

class DBusLumenrailBusOnABus : public testing::TempHome {
protected:
    // The address must be set before anything first asks for QDBusConnection::sessionBus(),
    // because Qt keeps that connection once made.
    void SetUp() override {
        TempHome::SetUp();
        application_ = std::make_unique<QCoreApplication>(argc_, argv_);
        bus_ = std::make_unique<testing::SharedSessionBus>(std::map<std::string, std::string>{},
                                                           std::vector<std::string>{},
                                                           std::map<std::string, std::string>{});
        ASSERT_FALSE(bus_->address().empty()) << "no session bus";
        // What the process's session bus connection is made to; the home puts it back.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    }
    void TearDown() override {
        // Qt holds a named connection until it is disconnected by name, so this also cleans up
        // when the test stops early at a failed assertion.
        QDBusConnection::disconnectFromBus(QStringLiteral("programs"));
        bus_.reset();
        application_.reset();
        TempHome::TearDown();
    }

    std::unique_ptr<testing::SharedSessionBus> bus_;

private:
    // QCoreApplication keeps references to these, so they are declared before application_ and
    // outlive it.
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

// Static storage, because a Qt message handler is a plain function pointer and its lambda cannot
// capture a local list.
QStringList& qtMessages() {
    static QStringList messages;
    return messages;
}

// The end of Lumenrail and of a helper under its name is told, a stranger's is not; and watching
// says nothing of Qt's (no deprecated signal).
TEST_F(DBusLumenrailBusOnABus, TellsTheEndOfLumenrailsProgramsOnly) {
    qtMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { qtMessages().append(message); });
    DBusLumenrailBus lumenrail;
    std::vector<std::string> ended;
    lumenrail.observeTerminations([&ended](const std::string& name) { ended.push_back(name); });
    qInstallMessageHandler(previous);
    EXPECT_TRUE(qtMessages().isEmpty()) << qtMessages().join(QLatin1Char('\n')).toStdString();

    QDBusConnection programs =
        QDBusConnection::connectToBus(QString::fromStdString(bus_->address()), QStringLiteral("programs"));
    ASSERT_TRUE(programs.isConnected());
    const QStringList names = {QStringLiteral("org.example.Stranger"), QStringLiteral("com.olvane.Lumenrail"),
                               QStringLiteral("com.olvane.Lumenrail.Helper")};
    for (const QString& name : names)
        ASSERT_TRUE(programs.registerService(name)) << name.toStdString();
    // Let the watch see them arrive before they go.
    ASSERT_TRUE(testing::pumpUntil([&] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(names.back()).value();
    }));
    for (const QString& name : names)
        ASSERT_TRUE(programs.unregisterService(name)) << name.toStdString();
    // The stranger leaves first, so a wrong report of it would take the first slot and fail the
    // comparison below, even though waiting stops at two names.
    ASSERT_TRUE(testing::pumpUntil([&] { return ended.size() >= 2; }));
    EXPECT_EQ(ended, (std::vector<std::string>{"com.olvane.Lumenrail", "com.olvane.Lumenrail.Helper"}));
}

} // namespace
} // namespace veltrip
