/*
 * Takes commands from the queue, checks them, and hands each to its feature's handler through the
 * verb table. drain() takes a whole batch at once, so it must settle every command in it: put back
 * when the app is ending, released when refused or finished, or left to the file job that a
 * handler scheduled. While a handler runs, dispatching_ links such a job to its command, and
 * scheduleFileJob() reads that link.
 */
#include "Veltrip/AppDelegate.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/Archives/ArchivesFeature.h"
#include "Veltrip/CompareSync/CompareSyncFeature.h"
#include "Veltrip/CurrentFolder/CurrentFolderFeature.h"
#include "Veltrip/Duplicates/DuplicatesFeature.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/Images/ImagesFeature.h"
#include "Veltrip/Rename/RenameFeature.h"
#include "Veltrip/Settings/SettingsFeature.h"
#include "Veltrip/Shelf/ShelfFeature.h"
#include "Veltrip/SmallHandlers/SmallHandlersFeature.h"
#include "Veltrip/SmartSelect/SmartSelectFeature.h"
#include "Veltrip/Tags/TagsFeature.h"
#include "Veltrip/Tidy/TidyFeature.h"
#include "Veltrip/Trash/TrashFeature.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/LogFormat.h"

#include <fmt/format.h>

namespace veltrip {

// One row per verb: the feature that owns it and its handler. `ping` has no row.
std::map<VTCommand::Verb, AppDelegate::Handler> AppDelegate::makeVerbTable() {
    using Verb = VTCommand::Verb;
    // Each handler looks its feature up when it is called, and the lambdas hold a plain `this`, so
    // the table must not be used after the delegate. The move and copy verbs share one handler and
    // differ only in the FileOpKind they pass.
    return {
        {Verb::showShelf, [this](const VTCommand& command) { shelf().handleShowShelf(command); }},
        {Verb::addToShelf, [this](const VTCommand& command) { shelf().handleAddToShelf(command); }},
        {Verb::openHere, [this](const VTCommand& command) { smallHandlers().handleOpenHere(command); }},
        {Verb::moveToFavorite,
         [this](const VTCommand& command) { fileJobs().handleFileOp(command, FileOpKind::move); }},
        {Verb::copyToFavorite,
         [this](const VTCommand& command) { fileJobs().handleFileOp(command, FileOpKind::copy); }},
        {Verb::moveToTrash, [this](const VTCommand& command) { trash().handleMoveToTrash(command); }},
        {Verb::deleteImmediately,
         [this](const VTCommand& command) { trash().handleDeleteImmediately(command); }},
        {Verb::copyToDesktop, [this](const VTCommand& command) { trash().handleCopyToDesktop(command); }},
        {Verb::moveToCurrentFolder,
         [this](const VTCommand& command) {
             currentFolder().handleCurrentFinderFolderFileOp(command, FileOpKind::move);
         }},
        {Verb::copyToCurrentFolder,
         [this](const VTCommand& command) {
             currentFolder().handleCurrentFinderFolderFileOp(command, FileOpKind::copy);
         }},
        {Verb::addDestinationFavorite,
         [this](const VTCommand& command) { smallHandlers().handleAddDestinationFavorite(command); }},
        {Verb::copyImage, [this](const VTCommand& command) { images().handleCopyImage(command); }},
        {Verb::imageTools, [this](const VTCommand& command) { images().handleImageTools(command); }},
        {Verb::batchRename, [this](const VTCommand& command) { rename().handleBatchRename(command); }},
        {Verb::singleFileRename,
         [this](const VTCommand& command) { rename().handleSingleFileRename(command); }},
        {Verb::smartSelect, [this](const VTCommand& command) { smartSelect().handleSmartSelect(command); }},
        {Verb::compareSync, [this](const VTCommand& command) { compareSync().handleCompareSync(command); }},
        {Verb::reopenWorkspace,
         [this](const VTCommand& command) { smallHandlers().handleReopenWorkspace(command); }},
        {Verb::duplicateScan,
         [this](const VTCommand& command) { duplicates().handleDuplicateScan(command); }},
        {Verb::tidyFolder, [this](const VTCommand& command) { tidy().handleTidyFolder(command); }},
        {Verb::editTags, [this](const VTCommand& command) { tags().handleEditTags(command); }},
        {Verb::archiveCompress,
         [this](const VTCommand& command) { archives().handleArchiveCompress(command); }},
        {Verb::archiveExtract,
         [this](const VTCommand& command) { archives().handleArchiveExtract(command); }},
        {Verb::showActivityHistory, [this](const VTCommand&) { activity().showActivityHistory(); }},
        {Verb::showPreferences, [this](const VTCommand&) { settings().showPreferences(); }},
        {Verb::copyReference,
         [this](const VTCommand& command) { smallHandlers().handleCopyReference(command); }},
        {Verb::copyCdCommand,
         [this](const VTCommand& command) { smallHandlers().handleCopyCdCommand(command); }},
    };
}

// Does nothing while the app is ending or while commands from an earlier run wait to be queued
// again, since taking new ones then would lose their order.
void AppDelegate::drain() {
    // Ending: what is queued stays queued for the next start.
    if (terminating_ || resuming_)
        return;
    auto intake = CommandIO::takeForApp();
    // Told before the batch runs, so the notice does not wait for a handler that asks the user
    // something.
    tellDropped(intake.dropped);
    for (const auto& taken : intake.taken) {
        const auto& command = taken.command;
        // A signal that came while an earlier command of this drain asked the user something.
        if (terminating_) {
            putBack(taken);
            // Goes on instead of leaving the loop, because the rest of the batch has left the
            // queue too. If a signal comes during the first of three commands, the second and
            // third are both put back.
            continue;
        }
        // The command's own line comes first, so its handler's lines follow it in the log.
        VTLog::write(fmt::format("RECV verb={} target={} kind={} paths={}", toString(command.verb),
                                 command.targetPath.value_or("-"),
                                 command.appKind ? toString(*command.appKind) : "-",
                                 LogFormat::list(command.paths)));
        // A relative path would be resolved against the app's own working folder, naming a file
        // the user never selected: the whole command is refused.
        if (const auto relative = command.relativePaths(); !relative.empty()) {
            // Every offending path is logged, but one is enough to refuse the command, even when
            // its other paths are absolute.
            for (const auto& path : relative)
                VTLog::write(fmt::format("{}: relative path {}, ignored", toString(command.verb), path));
            // Refused commands are released as well; otherwise the next start would find this one
            // as taken and not started, and queue it again.
            CommandIO::release(taken);
            continue;
        }
        // System calls read a path only up to its first NUL, so "/a/b", NUL, "c" would act on
        // "/a/b", a file the command did not name.
        if (const auto held = command.pathsHoldingNul(); !held.empty()) {
            // The bytes are escaped so that the NUL shows in the log line.
            for (const auto& path : held)
                VTLog::write(fmt::format("{}: path holding a NUL byte {}, ignored", toString(command.verb),
                                         JsonCoding::escapedBytes(path)));
            CommandIO::release(taken);
            continue;
        }
        // Lives on the stack and refers to `taken`, so it is valid only for this pass of the loop.
        // scheduleFileJob() copies the command out of it for that reason.
        Dispatch dispatch{taken};
        dispatching_ = &dispatch;
        process(command);
        // Cleared before the next command, so that a job scheduled outside a handler is not tied
        // to this one.
        dispatching_ = nullptr;
        // Done with, or refused, unless a job of its own waits to start.
        if (!dispatch.scheduledJob)
            CommandIO::release(taken);
    }
}

void AppDelegate::process(const VTCommand& command) {
    // A verb without a row is not an error: it is logged, and drain() then releases its command
    // since no job was scheduled.
    if (const auto row = verbTable_.find(command.verb); row != verbTable_.end())
        row->second(command);
    else
        logUnhandledVerb(command.verb);
}

bool AppDelegate::handles(VTCommand::Verb verb) const {
    // Tells only that a row exists, so it is false for `ping`.
    return verbTable_.contains(verb);
}

void AppDelegate::logUnhandledVerb(VTCommand::Verb verb) {
    VTLog::write(fmt::format("drain: unhandled verb={}, no-op (slice not landed)", toString(verb)));
}

} // namespace veltrip
