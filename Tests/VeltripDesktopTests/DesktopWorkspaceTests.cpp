// Revealing through the file manager's D-Bus service on a private bus, and the fall-back when no
// file manager answers.
#include "EventCeiling.h"
#include "TempHome.h"

#include "VeltripDesktop/DesktopWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace veltrip {
namespace {

// Stands in for a file manager's org.freedesktop.FileManager1 object.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shownURIs;
    QStringList shownFolders;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shownURIs = uris; }
    void ShowFolders(const QStringList& uris, const QString&) { shownFolders = uris; }
};

struct Launch {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Launch&) const = default;
};

class DesktopWorkspaceTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        application_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("workspace-test"));
        if (bus_) {
            bus_->kill();
            bus_->waitForFinished();
        }
        application_.reset();
        TempHome::TearDown();
    }

    // A bus of our own that starts no services: nothing answers unless the test registers it.
    QDBusConnection privateBus() {
        const std::string config = path("bus.conf");
        writeFile(config,
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:path=" +
                      path("bus") +
                      "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                      "<allow own=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n");
        bus_ = std::make_unique<QProcess>();
        bus_->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--config-file=") + QString::fromStdString(config)});
        if (!bus_->waitForStarted() || !bus_->waitForReadyRead())
            return QDBusConnection(QStringLiteral("workspace-test"));
        const QString address = QString::fromUtf8(bus_->readLine()).trimmed();
        return QDBusConnection::connectToBus(address, QStringLiteral("workspace-test"));
    }

    DesktopWorkspace::Launcher recordingLauncher() {
        return [this](const std::string& program, const std::vector<std::string>& arguments) {
            launches_.push_back({program, arguments});
            return true;
        };
    }

    // Handles events as they come until `done`, with a generous guard against a hang.
    static bool runUntil(const std::function<bool()>& done) {
        QDeadlineTimer guard(testing::eventCeilingMilliseconds);
        QTimer wake;
        wake.start(100);
        while (!done() && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    }

    std::vector<Launch> launches_;

private:
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
    std::unique_ptr<QProcess> bus_;
};

TEST_F(DesktopWorkspaceTest, AsksTheFileManagerToShowTheItemsAsFileURLs) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    DesktopWorkspace workspace(bus, recordingLauncher());
    workspace.activateFileViewerSelecting({"/srv/a b.txt", "/srv/Ordner"});
    ASSERT_TRUE(runUntil([&] { return !fileManager.shownURIs.isEmpty(); }));

    EXPECT_EQ(fileManager.shownURIs,
              (QStringList{QStringLiteral("file:///srv/a%20b.txt"), QStringLiteral("file:///srv/Ordner")}));
    EXPECT_TRUE(launches_.empty());
}

TEST_F(DesktopWorkspaceTest, OpensEachEnclosingFolderOnceWhenNoFileManagerAnswers) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());

    DesktopWorkspace workspace(bus, recordingLauncher());
    workspace.activateFileViewerSelecting({"/srv/a.txt", "/srv/b.txt", "/home/u/c"});
    ASSERT_TRUE(runUntil([&] { return !launches_.empty(); }));

    // Every folder is opened in the one pass that handles the bus's refusal.
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {"/srv"}}, {"xdg-open", {"/home/u"}}}));
}

TEST_F(DesktopWorkspaceTest, OpensTheFoldersAtOnceWithoutASessionBus) {
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("not-connected")), recordingLauncher());
    workspace.activateFileViewerSelecting({"/srv/a.txt"});
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {"/srv"}}}));

    launches_.clear();
    workspace.activateFileViewerSelecting({});
    EXPECT_TRUE(launches_.empty());
}

TEST_F(DesktopWorkspaceTest, OpensAnItemWithXdgOpenAsOneArgument) {
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("not-connected")), recordingLauncher());
    workspace.open("/srv/a b; rm -rf x");
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {"/srv/a b; rm -rf x"}}}));
}

// A folder opens in the file manager the Shelf follows (the owner of FileManager1), not in whatever
// program the desktop opens folders with; a file still goes to its default application.
TEST_F(DesktopWorkspaceTest, OpensAFolderThroughTheFileManagerAndAFileWithXdgOpen) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    writeFile(path("My Folder/a.txt"), "a");
    DesktopWorkspace workspace(bus, recordingLauncher());

    workspace.open(path("My Folder"));
    ASSERT_TRUE(runUntil([&] { return !fileManager.shownFolders.isEmpty(); }));
    EXPECT_EQ(
        fileManager.shownFolders,
        QStringList{
            QUrl::fromLocalFile(QString::fromStdString(path("My Folder"))).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(launches_.empty());

    workspace.open(path("My Folder/a.txt"));
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {path("My Folder/a.txt")}}}));
}

TEST_F(DesktopWorkspaceTest, OpensAFolderWithXdgOpenWhenNoFileManagerAnswers) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    writeFile(path("folder/.keep"), "");
    DesktopWorkspace workspace(bus, recordingLauncher());
    workspace.open(path("folder"));
    ASSERT_TRUE(runUntil([&] { return !launches_.empty(); }));
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {path("folder")}}}));
}

} // namespace
} // namespace veltrip

#include "DesktopWorkspaceTests.moc"
