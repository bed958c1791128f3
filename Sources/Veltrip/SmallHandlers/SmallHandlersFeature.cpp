/*
 * Carries out short commands that finish in one call: saving a folder as a destination, copying
 * references or a cd command, opening a folder in a tool and reopening a saved Shelf set. Each
 * handler first checks the command's optional parts, and a command that lacks what it needs is
 * logged and dropped. Both copy handlers pass their paths through leaveOutForClipboard before
 * touching the pasteboard. Opening a folder and publishing the tool switches look a tool up with
 * the same environment and the same executable test, so both judge by the same inputs.
 */
#include "Veltrip/SmallHandlers/SmallHandlersFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/OpenAppLauncher.h"
#include "VeltripCore/Destinations/OpenTarget.h"
#include "VeltripCore/References/PathText.h"
#include "VeltripCore/References/ReferenceCopyKind.h"
#include "VeltripCore/References/ReferenceDateFormatter.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/ProcessStarter.h"

#include <fmt/format.h>
#include <sys/stat.h>

namespace veltrip {

namespace {

// Empty when the lookup finds no program for the kind. The executable test is passed in as a
// function, so the lookup itself does not decide what counts as runnable.
std::optional<std::string> installedProgram(OpenAppKind kind) {
    return OpenAppLauncher::installedProgram(kind, OpenAppLauncher::Environment::current(),
                                             ProcessStarter::isExecutableFile);
}

// The views point at string literals, so they stay valid after the call.
std::string_view boolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

void SmallHandlersFeature::handleAddDestinationFavorite(const VTCommand& command) {
    if (!command.targetPath) {
        VTLog::write("favorites: add current folder missing target, ignored");
        return;
    }
    // Bound by reference into the command; the check above makes the dereference valid.
    const std::string& target = *command.targetPath;
    if (!FileSystem::isDirectory(target)) {
        VTLog::write("favorites: add failed; " + target + " is not an existing directory");
        return;
    }
    // The loaded list is kept unchanged beside the updated one, because the two sizes are compared
    // below to tell what happened.
    const auto records = Favorites::loadRecords();
    const auto updated = Favorites::addFavorite(target, records);
    Favorites::saveRecords(updated);
    // The size is the sign of a real addition: 3 records becoming 4 means saved, while 3 staying 3
    // means the folder was already there. The list is saved in both cases; just the log line and
    // the notice differ.
    const bool grown = updated.size() > records.size();
    VTLog::write(grown ? "favorites: added " + target : "favorites: " + target + " already present");
    const std::string detail = ReferenceFormat::name(target);
    if (grown)
        app_.jobSteps().resultHUDWindowController().showNotice("folder.badge.plus", HUDTint::systemGreen,
                                                               "Saved as destination", detail, std::nullopt);
    else
        app_.jobSteps().resultHUDWindowController().showNotice("folder.badge.questionmark",
                                                               HUDTint::secondaryLabel,
                                                               "Already a destination", detail, std::nullopt);
}

// Splits the paths into those that can be copied and those that cannot, formats the first group,
// and reports a partial copy. The kind is dereferenced further down, so a command without one has
// to leave here.
void SmallHandlersFeature::handleCopyReference(const VTCommand& command) {
    if (!command.referenceKind || command.paths.empty()) {
        VTLog::write("copyReference: no kind or no paths, ignored");
        return;
    }
    const auto copyable = PathText::split(command.paths, FileSystem::exists);
    if (!leaveOutForClipboard(copyable, "copyReference"))
        return;
    // File facts are gathered inside the callback, so the disk is read for them only if the chosen
    // kind's formatting asks for them. It gets the copyable paths, not the command's full list.
    const std::string copied =
        text(*command.referenceKind, copyable.text, [](const std::vector<std::string>& paths) {
            std::vector<FileInfo> infos;
            infos.reserve(paths.size());
            for (const auto& path : paths)
                infos.push_back(referenceFileInfo(path));
            return infos;
        });
    app_.services().pasteboard.setString(copied);
    VTLog::write(
        fmt::format("copyReference {} count={}", toString(*command.referenceKind), copyable.text.size()));
    // Reached when at least one path was copied. With 5 paths, one not valid UTF-8 and one gone
    // from disk, the notice reads "Copied 3 of 5 item(s)"; a complete copy shows no notice.
    if (copyable.leftOut > 0 || copyable.missing > 0)
        app_.jobSteps().resultHUDWindowController().showLeftOutNotice(
            fmt::format("Copied {} of {} item(s)", copyable.text.size(), command.paths.size()),
            PathText::clipboardNote(copyable));
}

// A true result can still mean that some paths were dropped: the counts are only logged here, and
// telling the user about a partial copy is left to the caller. The verb serves as the log prefix.
bool SmallHandlersFeature::leaveOutForClipboard(const PathText::Split& copyable, std::string_view verb) {
    if (copyable.leftOut > 0)
        VTLog::write(fmt::format("{}: left out {} path(s) that are not valid UTF-8", verb, copyable.leftOut));
    if (copyable.missing > 0)
        VTLog::write(
            fmt::format("{}: left out {} path(s) that name nothing on disk", verb, copyable.missing));
    if (!copyable.text.empty())
        return true;
    app_.jobSteps().resultHUDWindowController().showLeftOutNotice("Nothing copied",
                                                                  PathText::clipboardNote(copyable));
    return false;
}

// Fills in what can be learned about one path. The path and the directory flag are set first, so
// they are present even when the attributes cannot be read; size and date then stay unset.
FileInfo SmallHandlersFeature::referenceFileInfo(const std::string& path) {
    FileInfo info;
    info.path = path;
    info.isDirectory = FileSystem::isDirectory(path);
    // The attributes are the item's own: a link is not followed.
    struct stat attributes {};
    if (::lstat(path.c_str(), &attributes) != 0)
        return info;
    // A directory gets no size, since st_size there measures the directory entry and not its
    // contents.
    if (!info.isDirectory)
        info.byteSize = static_cast<std::int64_t>(attributes.st_size);
    // Whole seconds and nanoseconds are joined into one fractional value: 1700000000 s and
    // 500000000 ns give 1700000000.5.
    const double modified = static_cast<double>(attributes.st_mtim.tv_sec) +
                            static_cast<double>(attributes.st_mtim.tv_nsec) / 1e9;
    info.modifiedString = ReferenceDateFormatter::string(Date::fromUnix(modified));
    return info;
}

// Uses the first path and ignores further ones. The folder is checked before the tool, so a
// command with both wrong logs the folder.
void SmallHandlersFeature::handleOpenHere(const VTCommand& command) {
    if (command.paths.empty()) {
        VTLog::write("openHere: no folder in command, ignored");
        return;
    }
    const std::string& folder = command.paths.front();
    if (!FileSystem::isDirectory(folder)) {
        VTLog::write("openHere: " + folder + " is not an existing directory, ignored");
        return;
    }
    if (!command.appKind) {
        VTLog::write("openHere: no app kind in command, ignored");
        return;
    }
    // The plan holds the program, its arguments and the working directory; an empty one is taken
    // to mean that the tool is not installed.
    const auto plan = OpenAppLauncher::plan(*command.appKind, folder, OpenAppLauncher::Environment::current(),
                                            ProcessStarter::isExecutableFile);
    if (!plan) {
        VTLog::write(fmt::format("openHere: {} not installed, ignored", toString(*command.appKind)));
        return;
    }
    // The user's open-in switches only decide what the menu offers; a command is obeyed.
    const auto started = ProcessStarter::start(plan->program, plan->arguments, plan->workingDirectory);
    if (!started.started())
        VTLog::write("openHere FAILED folder=" + folder + " app=" + plan->program + ": " + started.error);
    else
        VTLog::write(fmt::format("openHere OK folder={} app={} pid={}", folder, plan->program, started.pid));
}

// targetPath carries the id of a saved set here, not a file path, so no check against the disk is
// made.
void SmallHandlersFeature::handleReopenWorkspace(const VTCommand& command) {
    if (!command.targetPath || command.targetPath->empty()) {
        VTLog::write("reopenWorkspace: no set id, ignored");
        return;
    }
    app_.shelf().shelfWindowController().reopenSavedSet(*command.targetPath);
}

void SmallHandlersFeature::handleCopyCdCommand(const VTCommand& command) {
    if (command.paths.empty() || command.paths.front().empty()) {
        VTLog::write("copyCdCommand: no folder, ignored");
        return;
    }
    const std::string& folder = command.paths.front();
    // With a single path the split is all or nothing, so a true result means the folder itself can
    // be copied and no partial notice is needed afterwards.
    if (!leaveOutForClipboard(PathText::split({folder}, FileSystem::exists), "copyCdCommand"))
        return;
    app_.services().pasteboard.setString(OpenTarget::cdCommand(folder));
    VTLog::write("copyCdCommand folder=" + folder);
}

bool SmallHandlersFeature::openAppInstalled(OpenAppKind kind) const {
    return installedProgram(kind).has_value();
}

void SmallHandlersFeature::refreshOpenAppAvailability() {
    // A switch is read only for a tool that is installed.
    const auto available = [this](OpenAppKind kind) {
        return openAppInstalled(kind) && Preferences::openAppUserEnabled(kind);
    };
    // The values are given by position, so their order has to stay terminal, iterm, editor to
    // match the fields logged below.
    const OpenAppAvailability availability{available(OpenAppKind::terminal), available(OpenAppKind::iterm),
                                           available(OpenAppKind::editor)};
    Preferences::setOpenAppAvailability(availability);
    VTLog::write(fmt::format("open tools availability: terminal={} iterm={} editor={}",
                             boolText(availability.terminal), boolText(availability.iterm),
                             boolText(availability.editor)));
}

} // namespace veltrip
