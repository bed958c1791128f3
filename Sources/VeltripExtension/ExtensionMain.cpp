#include "VeltripExtension/ExtensionMain.h"

#include "VeltripExtension/ExtensionArguments.h"
#include "VeltripExtension/VTFinderSync.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/SetupHealth/FileManagerEntries.h"

#include "VeltripPlatform/AppInstance.h"
#include "VeltripPlatform/InstallLayout.h"

#include <fmt/format.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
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

// The working folder itself, not a link to it: a selected link to the folder shown is still an item.
bool isWorkingFolder(const std::string& path) {
    struct stat item {};
    struct stat here {};
    return ::lstat(path.c_str(), &item) == 0 && S_ISDIR(item.st_mode) && ::stat(".", &here) == 0 &&
           item.st_dev == here.st_dev && item.st_ino == here.st_ino;
}

// Replaces this process with the popup program, with the same arguments and environment (a file
// manager's selection may come in either). Returns only when that program cannot be started.
int handOverToPopupProgram(char** argv) {
    const std::string popup = InstallLayout::popupProgram(ownExecutablePath());
    ::execv(popup.c_str(), argv);
    const int error = errno;
    SystemLog log(SharedPaths::extensionBundleID, SystemLog::standardErrorEcho());
    log.error(fmt::format("menu popup: cannot start {}: {}", popup, std::strerror(error)));
    return 1;
}

// The file managers' menu entries for this user; what was passed over goes to standard error.
int changeIntegration(bool install) {
    const std::string program = ownExecutablePath();
    const auto outcome = install ? FileManagerEntries::install(program) : FileManagerEntries::uninstall();
    for (const auto& note : outcome.notes)
        std::fprintf(stderr, "veltrip-extension: %s\n", note.c_str());
    if (outcome.error) {
        std::fprintf(stderr, "veltrip-extension: %s\n", outcome.error->c_str());
        return 1;
    }
    if (install)
        std::printf(
            "Installed the Veltrip entries for GNOME Files, Nemo, Dolphin, Thunar and Caja (running %s).\n",
            program.c_str());
    else
        std::puts("Removed the Veltrip entries.");
    return 0;
}

} // namespace

int run(int argc, char** argv, const Popup& popup) {
    auto parsed = ExtensionArguments::parse(std::vector<std::string>(argv + 1, argv + argc), environmentValue,
                                            isWorkingFolder);
    if (!parsed.arguments) {
        // A file manager shows no terminal: an entry gone wrong is found in the system log.
        SystemLog log(SharedPaths::extensionBundleID, SystemLog::standardErrorEcho());
        log.error(fmt::format("arguments refused, nothing sent: {}; {}", parsed.error,
                              ExtensionArguments::usageLine()));
        return 2;
    }
    ExtensionArguments& arguments = *parsed.arguments;
    if (arguments.mode == ExtensionArguments::Mode::help) {
        std::fputs(ExtensionArguments::usage().c_str(), stdout);
        return 0;
    }
    if (arguments.mode == ExtensionArguments::Mode::popup && !popup)
        return handOverToPopupProgram(argv);
    if (arguments.mode == ExtensionArguments::Mode::installIntegration ||
        arguments.mode == ExtensionArguments::Mode::uninstallIntegration)
        return changeIntegration(arguments.mode == ExtensionArguments::Mode::installIntegration);

    const FinderSyncHost::MenuKind menuKind = arguments.host.menuKind;
    VTFinderSync finderSync(
        std::move(arguments.host), ownExecutablePath(),
        [] { return AppInstance::isRunning(SharedPaths::appBundleID); },
        arguments.verbose ? SystemLog::standardErrorEcho() : SystemLog::Echo());

    switch (arguments.mode) {
    case ExtensionArguments::Mode::print:
        std::fputs(MenuTree::print(finderSync.menu(menuKind)).c_str(), stdout);
        return 0;
    case ExtensionArguments::Mode::choose: {
        const MenuItem root = finderSync.menu(menuKind);
        const auto found = MenuTree::find(root, arguments.choosePath);
        if (!found.item) {
            std::fprintf(stderr, "veltrip-extension: %s\n", found.error.c_str());
            return 1;
        }
        return finderSync.perform(*found.item) ? 0 : 1;
    }
    case ExtensionArguments::Mode::popup:
        return popup(finderSync, menuKind, argv[0]);
    case ExtensionArguments::Mode::help:
    case ExtensionArguments::Mode::installIntegration:
    case ExtensionArguments::Mode::uninstallIntegration:
        break;
    }
    return 0;
}

} // namespace veltrip::ExtensionMain
