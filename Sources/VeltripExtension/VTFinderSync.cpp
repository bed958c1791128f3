#include "VeltripExtension/VTFinderSync.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Destinations/OpenTarget.h"

#include "VeltripPlatform/ProcessStarter.h"
#include "VeltripPlatform/SharedMimeDatabase.h"
#include "VeltripPlatform/XdgPaths.h"

#include <fmt/format.h>

#include <algorithm>

#include <sys/stat.h>

namespace veltrip {

namespace {

std::string lastComponent(const std::string& path) {
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path.empty() ? std::string() : "/";
    auto start = path.find_last_of('/', end);
    return path.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::string withoutLastComponent(const std::string& path) {
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path.empty() ? std::string() : "/";
    auto slash = path.find_last_of('/', end);
    if (slash == std::string::npos)
        return ".";
    auto keep = path.find_last_not_of('/', slash);
    return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

} // namespace

VTFinderSync::VTFinderSync(FinderSyncHost host, std::string programPath, RunningTest isAppRunning,
                           SystemLog::Echo echo)
    : host_(std::move(host)), programPath_(std::move(programPath)), isAppRunning_(std::move(isAppRunning)),
      log_(SharedPaths::extensionBundleID, std::move(echo)) {
    // File managers run this program for any folder, so the whole file system is served.
    log_.write("VTFinderSync init — monitoring /");
}

bool VTFinderSync::isFolder(const std::string& path) {
    // Only something that exists and is a folder counts; a link to a folder does.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string VTFinderSync::toolbarItemName() {
    return "Veltrip";
}

std::string VTFinderSync::toolbarItemToolTip() {
    return "Show the Veltrip Shelf, or stage the selection in it";
}

std::string VTFinderSync::menuEntryComment() {
    return "Open the Veltrip menu of file actions and tools";
}

const std::vector<std::string>& VTFinderSync::explicitlySelectedPaths() const {
    return host_.selectedItemPaths;
}

std::vector<std::string> VTFinderSync::selectedPaths() const {
    if (!host_.selectedItemPaths.empty())
        return host_.selectedItemPaths;
    if (host_.targetedPath)
        return {*host_.targetedPath};
    return {};
}

std::string VTFinderSync::folderDestination(const std::string& path) {
    if (isFolder(path))
        return path;
    return withoutLastComponent(path);
}

std::optional<std::string> VTFinderSync::targetedFolderPath() const {
    if (host_.selectedItemPaths.size() == 1)
        return folderDestination(host_.selectedItemPaths.front());
    if (host_.targetedPath)
        return folderDestination(*host_.targetedPath);
    return std::nullopt;
}

const std::optional<std::string>& VTFinderSync::targetedURLPath() const {
    return host_.targetedPath;
}

std::optional<std::string> VTFinderSync::resolvedOpenFolder() const {
    return OpenTarget::resolve(host_.selectedItemPaths, host_.targetedPath, isFolder);
}

bool VTFinderSync::isImagePath(const std::string& path) {
    // The extension of the last component; a leading dot starts a name, not an extension.
    const std::string name = lastComponent(path);
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return false;
    const auto& database = SharedMimeDatabase::system();
    const std::string type = database.typeForFileName(name);
    if (type == SharedMimeDatabase::defaultType)
        return false;
    if (type.starts_with("image/"))
        return true;
    for (const auto& ancestor : database.ancestors(type)) {
        if (ancestor.starts_with("image/"))
            return true;
    }
    return false;
}

std::optional<std::string> VTFinderSync::singleSelectedImagePath() const {
    const auto& selection = explicitlySelectedPaths();
    if (selection.size() == 1 && isImagePath(selection.front()))
        return selection.front();
    return std::nullopt;
}

bool VTFinderSync::isAllImageSelection() const {
    const auto& selection = explicitlySelectedPaths();
    return !selection.empty() && std::all_of(selection.begin(), selection.end(), isImagePath);
}

std::optional<std::vector<std::string>> VTFinderSync::allImageSelection() const {
    if (!isAllImageSelection())
        return std::nullopt;
    return explicitlySelectedPaths();
}

bool VTFinderSync::sendCommand(const VTCommand& command) {
    // The menu has closed by now and has no way to show a failure: the system log and the exit status
    // say it.
    const auto queued =
        CommandIO::enqueueFromExtension(command, [this](const std::string& line) { log_.write(line); });
    // Nothing waits for the app to take: it is not started for it.
    if (!queued.ok) {
        log_.error(
            fmt::format("sendCommand: could not queue verb={}: {}", toString(command.verb), queued.error));
        return false;
    }
    // Without a runtime folder of its own the app cannot run; the command waits in the queue.
    if (!XdgPaths::runtimeDir()) {
        log_.write(
            fmt::format("runtime folder {} is not this user's, not used", XdgPaths::fallbackRuntimeDir()));
        return true;
    }
    if (isAppRunning_ && isAppRunning_())
        return true;
    log_.write(
        fmt::format("sendCommand: agent not running; launching to drain verb={}", toString(command.verb)));
    launchContainerApp(false);
    return true;
}

void VTFinderSync::launchContainerApp(bool activate) {
    // The app is installed beside this program; a program started from anywhere else has no app to
    // start, and its command waits in the queue for the app's next start.
    const std::string candidate = withoutLastComponent(programPath_) + "/veltrip";
    if (programPath_.empty() || !ProcessStarter::isExecutableFile(candidate)) {
        log_.write(fmt::format("launchContainerApp: could not resolve container app from {}", candidate));
        return;
    }
    const auto started = ProcessStarter::start(candidate, {}, "/",
                                               activate ? ProcessStarter::Presence::foreground
                                                        : ProcessStarter::Presence::background);
    if (!started.started())
        log_.write(fmt::format("launchContainerApp failed: {}", started.error));
}

} // namespace veltrip
