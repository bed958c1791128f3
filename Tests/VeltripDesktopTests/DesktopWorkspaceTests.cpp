// Revealing through the file manager's D-Bus service on a private bus, and the fall-back when no
// file manager answers.
#include "EventPump.h"
#include "TempHome.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripDesktop/DesktopWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace veltrip {
namespace {

// Stands in for a file manager's org.freedesktop.FileManager1 object.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Each request's items, in the order they came.
    std::vector<QStringList> requests;
    // Answers every request with this error instead, as the bus does for a call that timed out.
    std::optional<QDBusError::ErrorType> failWith;
    QStringList shownFolders;
    // Answers no request until the test does, through heldCalls.
    bool holdReplies = false;
    // Copies of the calls left open, oldest first. A reply can be built from such a copy after the
    // slot has returned.
    std::vector<QDBusMessage> heldCalls;

public slots:
    // The unnamed string is the protocol's startup id. It goes unused here, but it has to stay in
    // the signature, since D-Bus matches a call to a slot by its argument types.
    void ShowItems(const QStringList& uris, const QString&) {
        requests.push_back(uris);
        if (holdReplies) {
            // Without this, Qt would answer with an empty success as soon as the slot returns, and
            // the test could no longer refuse the call.
            setDelayedReply(true);
            heldCalls.push_back(message());
        } else if (failWith)
            sendErrorReply(*failWith, QStringLiteral("Did not receive a reply"));
    }
    // Ignores holdReplies: only ShowItems requests can be held. With failWith set, the URIs are
    // still recorded before the error goes out.
    void ShowFolders(const QStringList& uris, const QString&) {
        shownFolders = uris;
        if (failWith)
            sendErrorReply(*failWith, QStringLiteral("Did not receive a reply"));
    }
};

// One call to the launcher, kept as data so a test can compare the program and its argument list
// exactly; no process is started.
struct Launch {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Launch&) const = default;
};

// Gives each test a temporary home, a Qt application and, on request, a D-Bus daemon of its own.
// Results are seen in two ways: launches_ holds what the workspace would have started, and
// logged() looks in the log file.
class DesktopWorkspaceTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        application_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override {
        // Qt keeps the connection under this name for the whole process. Dropping it lets the next
        // test connect to its own daemon under the same name instead of getting this one's
        // connection back.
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
        // In the foreground the daemon stays this QProcess's own child, so kill() reaches it; with
        // a fork it would outlive the test. Its address is printed to descriptor 1, which the
        // QProcess reads.
        bus_->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--config-file=") + QString::fromStdString(config)});
        // On failure the caller gets an unconnected connection, as nothing is registered under
        // that name, and its ASSERT_TRUE(bus.isConnected()) stops the test.
        if (!bus_->waitForStarted() || !bus_->waitForReadyRead())
            return QDBusConnection(QStringLiteral("workspace-test"));
        const QString address = QString::fromUtf8(bus_->readLine()).trimmed();
        return QDBusConnection::connectToBus(address, QStringLiteral("workspace-test"));
    }

    static bool registerFileManager(QDBusConnection& bus, FakeFileManager& fileManager) {
        // The object goes up before the name: once the name is owned, a request may arrive, and it
        // must find the object there.
        return bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

    static bool logged(const std::string& line) {
        // The log may not exist yet while pumpUntil is polling, which counts as not logged.
        if (!exists(VTLog::logFilePath()))
            return false;
        // The "] " before and the newline after tie the match to the end of a message, so a line
        // that goes on after the text does not count.
        return readFile(VTLog::logFilePath()).find("] " + line + "\n") != std::string::npos;
    }

    // The launcher holds the fixture's pointer and reports success each time. A workspace made
    // with it must therefore go before the fixture does, as one local to a test body does.
    DesktopWorkspace::Launcher recordingLauncher() {
        return [this](const std::string& program, const std::vector<std::string>& arguments) {
            launches_.push_back({program, arguments});
            return true;
        };
    }

    std::vector<Launch> launches_;

private:
    // QCoreApplication keeps a reference to argc and the argv pointer, so both must outlive it.
    // Being declared above application_, they are destroyed after it.
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
    std::unique_ptr<QProcess> bus_;
};

TEST_F(DesktopWorkspaceTest, AsksOncePerFolderWithTheFoldersFirstItemAsAFileURL) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    ASSERT_TRUE(registerFileManager(bus, fileManager));
    DesktopWorkspace workspace(bus, recordingLauncher());
    // Every item of a folder would be a window of its own in the file manager.
    workspace.activateFileViewerSelecting(
        {"/srv/a b.txt", "/srv/Ordner", "/home/u/c", "/srv/z", "/home/u/bad\xFF%.txt", "/"});
    ASSERT_TRUE(testing::pumpUntil([&] { return fileManager.requests.size() == 3; }));

    // Six items lie in three folders: /srv has three, /home/u two, and / stands for itself. Each
    // folder's first item alone is sent, so a%20b.txt goes out and Ordner and z do not.
    EXPECT_EQ(fileManager.requests, (std::vector<QStringList>{{QStringLiteral("file:///srv/a%20b.txt")},
                                                              {QStringLiteral("file:///home/u/c")},
                                                              {QStringLiteral("file:///")}}));
    EXPECT_TRUE(launches_.empty());
}

TEST_F(DesktopWorkspaceTest, ShowsTheFirstFewFoldersAndNamesTheRestInTheLog) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    ASSERT_TRUE(registerFileManager(bus, fileManager));
    DesktopWorkspace workspace(bus, recordingLauncher());
    workspace.activateFileViewerSelecting(
        {"/f1/a", "/f2/a", "/f1/b", "/f3/n\xE9", "/f4/a", "/f5/a", "/f2/b"});
    ASSERT_TRUE(testing::pumpUntil([&] { return fileManager.requests.size() == 3; }));

    // The seven items name five folders in the order f1, f2, f3, f4, f5; repeats of f1 and f2 take
    // no further place. The lone byte E9 is sent as %E9.
    EXPECT_EQ(fileManager.requests, (std::vector<QStringList>{{QStringLiteral("file:///f1/a")},
                                                              {QStringLiteral("file:///f2/a")},
                                                              {QStringLiteral("file:///f3/n%E9")}}));
    EXPECT_TRUE(logged("reveal: showing the first 3 of 5 folders; not shown: [\"/f4\", \"/f5\"]"));
}

TEST_F(DesktopWorkspaceTest, ARequestTheFileManagerIsSlowToAnswerOpensNothingElse) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    fileManager.failWith = QDBusError::NoReply;
    ASSERT_TRUE(registerFileManager(bus, fileManager));
    DesktopWorkspace workspace(bus, recordingLauncher());
    workspace.activateFileViewerSelecting({"/srv/a.txt", "/home/u/c"});
    const std::string line = "reveal: file manager has not answered for /home/u (Did not receive a reply), "
                             "not opening the folder a second way";
    // /home/u is asked for second, so once its line is in the log the one for /srv is expected to
    // be there too.
    ASSERT_TRUE(testing::pumpUntil([&] { return logged(line); }));

    EXPECT_TRUE(
        logged("reveal: file manager has not answered for /srv (Did not receive a reply), not opening "
               "the folder a second way"));
    // NoReply leaves open whether the file manager did show the item, so a launch here would risk
    // a second window.
    EXPECT_TRUE(launches_.empty());
}

// A request still unanswered when its workspace goes is let go with it: its late refusal opens
// nothing, while another workspace's refusal still opens its folder.
TEST_F(DesktopWorkspaceTest, ARequestStillUnansweredWhenTheWorkspaceGoesIsLetGo) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    fileManager.holdReplies = true;
    ASSERT_TRUE(registerFileManager(bus, fileManager));
    {
        DesktopWorkspace gone(bus, recordingLauncher());
        gone.activateFileViewerSelecting({"/gone/a"});
        // The request has to reach the file manager before the workspace is destroyed; otherwise
        // nothing would be left unanswered.
        ASSERT_TRUE(testing::pumpUntil([&] { return fileManager.heldCalls.size() == 1; }));
    }
    DesktopWorkspace workspace(bus, recordingLauncher());
    workspace.activateFileViewerSelecting({"/kept/a"});
    ASSERT_TRUE(testing::pumpUntil([&] { return fileManager.heldCalls.size() == 2; }));
    // In the order asked: the first refusal is handled before the second.
    for (const auto& call : fileManager.heldCalls)
        bus.send(call.createErrorReply(QDBusError::Failed, QStringLiteral("No window")));
    // A launch for /gone would come first, as its refusal is sent first, so waiting for a launch
    // and finding just /kept shows that it was dropped.
    ASSERT_TRUE(testing::pumpUntil([&] { return !launches_.empty(); }));
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {"/kept"}}}));
}

TEST_F(DesktopWorkspaceTest, OpensEachEnclosingFolderOnceWhenNoFileManagerAnswers) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());

    DesktopWorkspace workspace(bus, recordingLauncher());
    workspace.activateFileViewerSelecting({"/srv/a.txt", "/srv/b.txt", "/home/u/c"});
    ASSERT_TRUE(testing::pumpUntil([&] { return launches_.size() == 2; }));

    // Each folder is opened once, when the bus refuses its request.
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {"/srv"}}, {"xdg-open", {"/home/u"}}}));
    EXPECT_TRUE(logged("reveal: file manager did not show the items (The name org.freedesktop.FileManager1 "
                       "was not provided by any .service files), opening the folder /srv"));
}

TEST_F(DesktopWorkspaceTest, OpensTheFoldersAtOnceWithoutASessionBus) {
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("not-connected")), recordingLauncher());
    workspace.activateFileViewerSelecting({"/srv/a.txt"});
    // Checked without pumping events: with no connection the folder is opened before the call
    // returns.
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {"/srv"}}}));

    launches_.clear();
    workspace.activateFileViewerSelecting({});
    EXPECT_TRUE(launches_.empty());
}

TEST_F(DesktopWorkspaceTest, OpensAnItemWithXdgOpenAsOneArgument) {
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("not-connected")), recordingLauncher());
    // The spaces and the semicolon would split this in a shell. It has to arrive as a single
    // element of the argument list.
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
    ASSERT_TRUE(testing::pumpUntil([&] { return !fileManager.shownFolders.isEmpty(); }));
    EXPECT_EQ(
        fileManager.shownFolders,
        QStringList{
            QUrl::fromLocalFile(QString::fromStdString(path("My Folder"))).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(launches_.empty());

    // For a file the launch is recorded before open returns, so no pumping is needed.
    workspace.open(path("My Folder/a.txt"));
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {path("My Folder/a.txt")}}}));
}

// A file name is any bytes: the file manager must be sent the folder that is there, not one whose odd
// bytes were made into U+FFFD.
TEST_F(DesktopWorkspaceTest, OpensAFolderWhoseNameIsNotUTF8ByItsOwnBytes) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    ASSERT_TRUE(registerFileManager(bus, fileManager));
    // E9 alone is é in Latin-1 and is not valid UTF-8. The escape ends before t, which is no hex
    // digit.
    writeFile(path("Fotos \xE9t\xE9/a.jpg"), "a");
    DesktopWorkspace workspace(bus, recordingLauncher());

    workspace.open(path("Fotos \xE9t\xE9"));
    ASSERT_TRUE(testing::pumpUntil([&] { return !fileManager.shownFolders.isEmpty(); }));
    ASSERT_EQ(fileManager.shownFolders.size(), 1);
    EXPECT_EQ(fileManager.shownFolders.front().toStdString(), "file://" + path("Fotos") + "%20%E9t%E9");
    EXPECT_TRUE(launches_.empty());
}

TEST_F(DesktopWorkspaceTest, AFolderTheFileManagerIsSlowToOpenIsNotOpenedASecondWay) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    fileManager.failWith = QDBusError::NoReply;
    ASSERT_TRUE(registerFileManager(bus, fileManager));
    // Writing a file into it puts the folder on disk, since open treats folders and files
    // differently.
    writeFile(path("folder/.keep"), "");
    DesktopWorkspace workspace(bus, recordingLauncher());

    workspace.open(path("folder"));
    ASSERT_TRUE(testing::pumpUntil([&] {
        return logged("open: file manager has not answered for " + path("folder") +
                      " (Did not receive a reply), not opening the folder a second way");
    }));
    EXPECT_TRUE(launches_.empty());
}

TEST_F(DesktopWorkspaceTest, OpensAFolderWithXdgOpenWhenNoFileManagerAnswers) {
    QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    writeFile(path("folder/.keep"), "");
    DesktopWorkspace workspace(bus, recordingLauncher());
    workspace.open(path("folder"));
    // The launch comes only after the bus has refused the request, so unlike the unconnected case
    // it needs the event loop.
    ASSERT_TRUE(testing::pumpUntil([&] { return !launches_.empty(); }));
    EXPECT_EQ(launches_, (std::vector<Launch>{{"xdg-open", {path("folder")}}}));
}

} // namespace
} // namespace veltrip

#include "DesktopWorkspaceTests.moc"
