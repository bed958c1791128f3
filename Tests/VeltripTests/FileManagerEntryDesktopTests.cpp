// The Veltrip entry a file manager runs, tried as a person does on an X11 desktop the test starts
// itself: the entries installed by the menu program, the agent running, the file manager showing a
// folder whose name is made to break a shell command; the context menu's "Veltrip", then the menu
// program's popup, are found on the accessibility bus and clicked. A name is data: nothing in it
// runs, and Copy Path puts exactly the path on the clipboard.
#include "AppProcess.h"
#include "AtSpiClient.h"
#include "EventPump.h"
#include "FileManagerCall.h"
#include "NamedCase.h"
#include "ProgramPaths.h"
#include "QtTestApp.h"
#include "ScopedEnvironment.h"
#include "TempHome.h"
#include "XDesktop.h"

#include "VeltripCore/Channel/Preferences.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <filesystem>

namespace veltrip {
namespace {

using testing::PrintTo;
using Object = testing::AtSpiClient::Object;
using State = testing::AtSpiClient::State;

constexpr int ceilingMs = testing::eventCeilingMilliseconds;
constexpr std::uint32_t menuKey = 0xff67, downKey = 0xff54, rightKey = 0xff53, returnKey = 0xff0d;

// A file manager and the arguments its installed entry hands the menu program, run in the folder
// shown, for a selected file and for the folder's background.
struct EntryCase {
    const char* name;
    testing::XDesktop::FileManager fileManager;
    // What its window title adds to the folder's name.
    const char* titleSuffix;
    std::vector<std::string> (*forFile)(const std::string& folder, const std::string& file);
    std::vector<std::string> (*forBackground)(const std::string& folder);
};

class FileManagerEntryDesktopTest : public testing::TempHome,
                                    public ::testing::WithParamInterface<EntryCase> {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // What the bus starts inherits these: the file manager, and through it the menu program,
        // draw on this desktop and join its accessibility bus.
        environment_.set("QT_QPA_PLATFORM", "xcb");
        environment_.set("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        desktop_.emplace(testing::XDesktop::Options{.screens = {"1600x1000x24"}});
        ASSERT_TRUE(desktop_->ready())
            << "Xvfb or openbox did not start (scripts/install-deps installs them)";
        ASSERT_TRUE(desktop_->startSessionBus(GetParam().fileManager, testing::XDesktop::Accessibility::on));
        ASSERT_TRUE(desktop_->startAccessibilityBus());
        application_.emplace();
        ASSERT_TRUE(testing::pumpUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.a11y.Bus").value();
        })) << "the accessibility bus did not start (scripts/install-deps installs at-spi2-core)";
        client_ = std::make_unique<testing::AtSpiClient>(
            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
        ASSERT_TRUE(client_->connected());
    }
    void TearDown() override {
        client_.reset();
        application_.reset();
        desktop_.reset();
        TempHome::TearDown();
    }

    // The first showing object of that role and name in any application, once there is one.
    std::optional<Object> showing(const QString& role, const QString& name) {
        std::optional<Object> found;
        testing::pumpUntil([&] {
            for (const Object& application : client_->applications()) {
                found = client_->find(application, role, name, State::showing);
                if (found)
                    return true;
            }
            return false;
        });
        return found;
    }
    // The file manager's context menu, opened by `open`, then its Veltrip entry, which starts the
    // menu program.
    bool runVeltripEntry(const std::function<void()>& open) {
        open();
        const auto entry = showing("menu item", "Veltrip");
        return entry && client_->act(*entry, "click");
    }
    // Whether the menu program's popup shows on the screen. Qt keeps popups out of the tree it puts on
    // the accessibility bus, so it is looked for on the X server.
    static bool popupShown() {
        return testing::runProcess(
                   {"/usr/bin/xdotool", "search", "--onlyvisible", "--classname", "^veltrip-extension$"})
                   .exitCode == 0;
    }
    // Walks the popup to the item at `titles` with the keyboard, as a person does, by the outline the
    // menu program prints for the same click; false when the outline has no such item.
    bool choose(const std::string& outline, const std::vector<std::string>& titles) {
        const auto keys = keysTo(outline, titles);
        if (keys.empty() || !testing::pumpUntil(popupShown))
            return false;

        for (const std::uint32_t key : keys)
            desktop_->typeChord({key});
        return true;
    }
    // Down over each item that takes the keyboard (separators and disabled items do not; the first
    // Down at the top finds the first item), Right into a submenu, which opens on its first item,
    // Return on the last.
    static std::vector<std::uint32_t> keysTo(const std::string& outline,
                                             const std::vector<std::string>& titles) {
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; at < outline.size(); at = end + 1) {
            end = outline.find('\n', at);
            lines.push_back(outline.substr(at, end - at));
        }
        std::vector<std::uint32_t> keys;
        std::size_t line = 1;
        for (std::size_t level = 0; level < titles.size(); ++level) {
            const std::string indent(2 * (level + 1), ' ');
            std::size_t downs = level == 0 ? 1 : 0;
            bool found = false;
            for (; line < lines.size() && lines[line].starts_with(indent); ++line) {
                const std::string item = lines[line].substr(indent.size());
                if (item.starts_with(' ') || item == "----" || item.ends_with("disabled)"))
                    continue;
                std::string title = item.substr(0, item.find("  ("));
                if (title.ends_with(" ▸"))
                    title.resize(title.size() - std::string(" ▸").size());
                if (title == titles[level]) {
                    found = true;
                    ++line;
                    break;
                }
                ++downs;
            }
            if (!found)
                return {};
            keys.insert(keys.end(), downs, downKey);
            keys.push_back(level + 1 < titles.size() ? rightKey : returnKey);
        }
        return keys;
    }
    // What the menu program prints for the menu the entry shows when run with these arguments in
    // `folder`.
    static std::string outline(const std::string& folder, const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"/bin/sh", "-c",   "cd \"$1\" && shift && exec \"$@\"",
                                            "sh",      folder, VELTRIP_EXTENSION_BINARY,
                                            "--print"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testing::runProcess(command).output;
    }
    static bool clipboardHolds(const std::string& text) {
        return testing::pumpUntil([&] { return QGuiApplication::clipboard()->text().toStdString() == text; });
    }

    testing::ScopedEnvironment environment_;
    std::optional<testing::XDesktop> desktop_;
    std::optional<testing::QtTestApp> application_;
    std::unique_ptr<testing::AtSpiClient> client_;
};

TEST_P(FileManagerEntryDesktopTest, AHostileFolderNameRunsNothingAndCopyPathGivesThePath) {
    // Thunar once expanded its codes a second time inside the quoted folder it had put into the
    // command: each "%f" here then ended the quoting, and the rest of the name reached the shell. A
    // quote of either kind or a line break ends or splits a word that is quoted the other way, or not
    // at all.
    const std::string folder =
        path("home/z %f $(touch $HOME.PWNED) %d \"dq\" 'sq' `touch $HOME.TICK`\nnext line %f");
    const std::string file = folder + "/f1.txt";
    writeFile(file, "one");
    const auto installed = testing::runProcess({VELTRIP_EXTENSION_BINARY, "--install-integration"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    Preferences::setHasShownSetupHealth(true);
    desktop_->run({VELTRIP_APP_BINARY});
    ASSERT_TRUE(testing::waitForLog("updater: none")) << "the agent did not start";

    // The folder, with the file selected in it.
    testing::callFileManager("ShowItems", file);
    const auto window =
        showing("frame", QString::fromStdString(std::filesystem::path(folder).filename().string() +
                                                GetParam().titleSuffix));
    ASSERT_TRUE(window) << "the file manager showed no window for the folder";

    // The file manager selects the file once the folder has loaded; its status line then names it.
    const auto status = client_->find(*window, "statusbar", "");
    ASSERT_TRUE(status) << "the file manager's window has no status line";
    ASSERT_TRUE(testing::pumpUntil([&] { return client_->name(*status).startsWith("\"f1.txt\""); }))
        << client_->name(*status).toStdString();

    // The window's lower right, above its status line, is the folder view's, away from the file.
    const QRect place = client_->extents(*window);
    ASSERT_FALSE(place.isEmpty());
    const QPoint background(place.right() - 60, place.bottom() - 80);
    const std::vector<std::string> copyPath = {"Veltrip", "Copy Path & Details", "Copy Path"};

    ASSERT_TRUE(runVeltripEntry([&] { desktop_->typeChord({menuKey}); }))
        << "no Veltrip item in the file manager's menu for the file";
    // The file manager runs the command line at the click, before any menu shows.
    const bool shown = choose(outline(folder, GetParam().forFile(folder, file)), copyPath);
    EXPECT_FALSE(exists(path("home.PWNED")));
    EXPECT_FALSE(exists(path("home.TICK")));
    ASSERT_TRUE(shown) << "the menu program showed no menu";

    EXPECT_TRUE(clipboardHolds(file)) << QGuiApplication::clipboard()->text().toStdString();
    ASSERT_TRUE(testing::pumpUntil([] { return !popupShown(); }));

    // A right-click on the folder's background gives the folder's own menu: the keys that reach Copy
    // Path there reach Rename… in the items' menu, and the folder's path would not be copied.
    const std::string folderMenu = outline(folder, GetParam().forBackground(folder));
    EXPECT_EQ(folderMenu.find("Move to Trash"), std::string::npos) << folderMenu;
    ASSERT_TRUE(runVeltripEntry([&] { desktop_->click(background.x(), background.y(), 3); }))
        << "no Veltrip item in the file manager's menu for the folder";
    ASSERT_TRUE(choose(folderMenu, copyPath)) << "the menu program showed no menu\n" << folderMenu;
    EXPECT_TRUE(clipboardHolds(folder)) << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(testing::countInLog("RECV verb=copyReference"), 2);

    EXPECT_FALSE(exists(path("home.PWNED")));
    EXPECT_FALSE(exists(path("home.TICK")));
    EXPECT_EQ(listFolder(folder), std::vector<std::string>{"f1.txt"});
}

using Arguments = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    FileManagers, FileManagerEntryDesktopTest,
    ::testing::Values(
        // One entry for both: a background click hands it the folder shown, where it runs.
        EntryCase{"Thunar", testing::XDesktop::FileManager::thunar, " - Thunar",
                  [](const std::string&, const std::string& file) {
                      return Arguments{"--kind", "auto", "--", file};
                  },
                  [](const std::string& folder) {
                      return Arguments{"--kind", "auto", "--", folder};
                  }},
        // An entry for each, the folder handed over quoted.
        EntryCase{"Nemo", testing::XDesktop::FileManager::nemo, "",
                  [](const std::string& folder, const std::string& file) {
                      return Arguments{"--kind", "items", "--target", folder, "--", file};
                  },
                  [](const std::string& folder) {
                      return Arguments{"--kind", "container", "--target", folder};
                  }}),
    testing::CaseName{});

} // namespace
} // namespace veltrip
