// Asking the file manager's D-Bus service whether the app may drive it, on a bus of the test's own
// where the test plays the file manager.
#include "EventCeiling.h"
#include "SessionBusDaemon.h"
#include "TempHome.h"

#include "VeltripDesktop/FinderAutomation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace veltrip {
namespace {

using enum AutomationPermissionStatus;

// The file manager's object, answering a read of its window locations in the way a test sets.
class FileManagerObject : public QDBusVirtualObject {
public:
    // With silence the call is taken but never replied to, so the caller can only run into its own
    // timeout.
    enum class Answer { locations, accessDenied, otherError, silence };
    Answer answer = Answer::locations;
    int reads = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Only a property read belongs to the act. For anything else, false tells Qt the message
        // was not handled, and Qt replies with an error itself.
        if (message.interface() != "org.freedesktop.DBus.Properties" || message.member() != "Get")
            return false;
        // Counted before the answer is chosen, so a read that gets silence counts as well.
        ++reads;
        switch (answer) {
        case Answer::locations:
            // A property read is answered with a variant, here one around an empty map: no window
            // needs to be open for the answer to mean granted.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariantMap{}))));
            break;
        case Answer::accessDenied:
            connection.send(message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "no"));
            break;
        case Answer::otherError:
            connection.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownProperty", "no"));
            break;
        case Answer::silence:
            break;
        }
        // True for silence too, or Qt would send an error of its own and the caller would not be
        // left waiting.
        return true;
    }
};

// Gives each test a private bus with two connections: "app" asks and "file-manager" answers, so a
// question passes through the daemon as it would between two programs.
class FinderAutomationTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // Qt needs the application object before connections are made and events processed.
        application_ = std::make_unique<QCoreApplication>(argc_, argv_);
        std::filesystem::create_directories(path("services"));
        // Were the bus ever to start the file manager, this would leave its mark.
        testing::writeServiceFile(path("services"), "org.freedesktop.FileManager1",
                                  "/bin/sh -c 'touch " + path("started") + "'");
        // Started after the service file is written, so the daemon finds the name startable when
        // it reads the folder.
        daemon_ =
            std::make_unique<testing::SessionBusDaemon>(root(), std::vector<std::string>{path("services")});
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_FALSE(daemon_->address().empty()) << "dbus-daemon did not start";
        const QString address = QString::fromStdString(daemon_->address());
        ASSERT_TRUE(QDBusConnection::connectToBus(address, "app").isConnected());
        ASSERT_TRUE(QDBusConnection::connectToBus(address, "file-manager").isConnected());
    }
    void TearDown() override {
        // Both connections close while the application and the daemon still exist, and the folder
        // the daemon was given goes last.
        QDBusConnection::disconnectFromBus("app");
        QDBusConnection::disconnectFromBus("file-manager");
        daemon_.reset();
        application_.reset();
        TempHome::TearDown();
    }

    void playFileManager() {
        QDBusConnection fileManager("file-manager");
        // The object comes before the name, so whoever sees the name on the bus also finds the
        // object behind it.
        ASSERT_TRUE(fileManager.registerVirtualObject("/org/freedesktop/FileManager1", &object_));
        ASSERT_TRUE(fileManager.registerService("org.freedesktop.FileManager1"));
    }

    // Off the main thread, as callers ask, while this thread answers as the file manager.
    AutomationPermissionStatus ask() {
        // The async policy forces a separate thread. A deferred call would run inside get() on
        // this thread, with nobody left to answer it.
        auto answer = std::async(std::launch::async, [] { return DBusFinderAutomation("app").status(true); });
        QDeadlineTimer guard(testing::eventCeilingMilliseconds);
        // Asleep between events, woken now and then to look at the answer.
        QTimer wake;
        // The worker finishing is no event for this thread. Without the timer, WaitForMoreEvents
        // could sleep on past both the answer and the deadline.
        wake.start(10);
        while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // The guard ends only the loop: if it expired, this still blocks until status() returns.
        return answer.get();
    }

    FileManagerObject object_;

private:
    // QCoreApplication keeps a reference to argc and uses argv, so both must outlive it. Declared
    // ahead of application_, they are destroyed after it.
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
    std::unique_ptr<testing::SessionBusDaemon> daemon_;
};

// The name has no owner here but could be started through the service file, so a question that
// triggers a start would create the "started" file.
TEST_F(FinderAutomationTest, NoFileManagerIsUnavailableAndNoneIsStarted) {
    EXPECT_EQ(ask(), targetUnavailable);
    EXPECT_FALSE(exists(path("started")));
    EXPECT_FALSE(
        QDBusConnection("app").interface()->isServiceRegistered("org.freedesktop.FileManager1").value());
}

TEST_F(FinderAutomationTest, TheFileManagersAnswerDecides) {
    playFileManager();
    struct Case {
        FileManagerObject::Answer answer;
        AutomationPermissionStatus expected;
    };
    const Case cases[] = {
        {FileManagerObject::Answer::locations, granted},
        {FileManagerObject::Answer::accessDenied, denied},
        {FileManagerObject::Answer::otherError, unknown},
    };
    for (const auto& c : cases) {
        object_.answer = c.answer;
        EXPECT_EQ(ask(), c.expected) << static_cast<int>(c.answer);
    }
    // One read for each of the three cases: a remembered answer would give fewer, a retry more.
    EXPECT_EQ(object_.reads, 3);
}

TEST_F(FinderAutomationTest, AFileManagerThatDoesNotAnswerWithinASecondIsUnknown) {
    playFileManager();
    object_.answer = FileManagerObject::Answer::silence;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ask(), unknown);
    // Five seconds leaves a slow machine some room beyond the one second, yet is far below the 25
    // seconds a D-Bus call waits by default.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(object_.reads, 1);
}

} // namespace
} // namespace veltrip
