#include "VeltripExtension/ExtensionMain.h"

#include "VeltripExtension/ExtensionArguments.h"
#include "VeltripExtension/MenuPopup.h"
#include "VeltripExtension/VTFinderSync.h"

#include "VeltripCore/Channel/SharedPaths.h"

#include "VeltripPlatform/AppInstance.h"

#include <QApplication>
#include <QCursor>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace veltrip::ExtensionMain {

namespace {

// Where this program runs from, links resolved: the app is looked for beside it.
std::string ownExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

std::optional<std::string> environmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

int showPopup(VTFinderSync& finderSync, FinderSyncHost::MenuKind kind, char* programName) {
    // A popup at the pointer needs X11: Wayland neither tells a client where the pointer is nor lets
    // it open a menu without a window of its own.
    if (!std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Only the program's name: a selected file named like one of Qt's own options must stay a file.
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    QApplication application(qtArgc, qtArgv);
    const MenuItem root = finderSync.menu(kind);
    MenuPopup popup(root, finderSync.toolbarItemImage());
    if (const MenuItem* chosen = popup.exec(QCursor::pos()))
        finderSync.perform(*chosen);
    return 0;
}

} // namespace

int run(int argc, char** argv) {
    std::error_code ignored;
    const auto parsed =
        ExtensionArguments::parse(std::vector<std::string>(argv + 1, argv + argc), environmentValue,
                                  std::filesystem::current_path(ignored).string());
    if (!parsed.arguments) {
        std::fprintf(stderr, "veltrip-extension: %s\n%s", parsed.error.c_str(),
                     ExtensionArguments::usage().c_str());
        return 2;
    }
    const ExtensionArguments& arguments = *parsed.arguments;
    if (arguments.mode == ExtensionArguments::Mode::help) {
        std::fputs(ExtensionArguments::usage().c_str(), stdout);
        return 0;
    }

    VTFinderSync finderSync(
        arguments.host, ownExecutablePath(), [] { return AppInstance::isRunning(SharedPaths::appBundleID); },
        arguments.verbose ? SystemLog::standardErrorEcho() : SystemLog::Echo());

    switch (arguments.mode) {
    case ExtensionArguments::Mode::print:
        std::fputs(MenuTree::print(finderSync.menu(arguments.host.menuKind)).c_str(), stdout);
        return 0;
    case ExtensionArguments::Mode::choose: {
        const MenuItem root = finderSync.menu(arguments.host.menuKind);
        const auto found = MenuTree::find(root, arguments.choosePath);
        if (!found.item) {
            std::fprintf(stderr, "veltrip-extension: %s\n", found.error.c_str());
            return 1;
        }
        finderSync.perform(*found.item);
        return 0;
    }
    case ExtensionArguments::Mode::popup:
        return showPopup(finderSync, arguments.host.menuKind, argv[0]);
    case ExtensionArguments::Mode::help:
        break;
    }
    return 0;
}

} // namespace veltrip::ExtensionMain
