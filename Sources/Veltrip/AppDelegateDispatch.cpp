#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/LogFormat.h"

#include <fmt/format.h>

namespace veltrip {

void AppDelegate::drain() {
    for (const auto& command : CommandIO::drainForApp()) {
        // The command's own line comes first, so its handler's lines follow it in the log.
        VTLog::write(fmt::format("RECV verb={} target={} kind={} paths={}", toString(command.verb),
                                 command.targetPath.value_or("-"),
                                 command.appKind ? toString(*command.appKind) : "-",
                                 LogFormat::list(command.paths)));
        process(command);
    }
}

void AppDelegate::process(const VTCommand& command) {
    using Verb = VTCommand::Verb;
    switch (command.verb) {
    case Verb::ping:
        logUnhandledVerb(command.verb);
        return;
    case Verb::showShelf:
        handleShowShelf(command);
        return;
    case Verb::addToShelf:
        handleAddToShelf(command);
        return;
    case Verb::openHere:
        handleOpenHere(command);
        return;
    case Verb::moveToFavorite:
        handleFileOp(command, FileOpKind::move);
        return;
    case Verb::copyToFavorite:
        handleFileOp(command, FileOpKind::copy);
        return;
    case Verb::moveToTrash:
        handleMoveToTrash(command);
        return;
    case Verb::deleteImmediately:
        handleDeleteImmediately(command);
        return;
    case Verb::copyToDesktop:
        handleCopyToDesktop(command);
        return;
    case Verb::moveToCurrentFolder:
        handleCurrentFinderFolderFileOp(command, FileOpKind::move);
        return;
    case Verb::copyToCurrentFolder:
        handleCurrentFinderFolderFileOp(command, FileOpKind::copy);
        return;
    case Verb::addDestinationFavorite:
        handleAddDestinationFavorite(command);
        return;
    case Verb::copyImage:
        handleCopyImage(command);
        return;
    case Verb::imageTools:
        handleImageTools(command);
        return;
    case Verb::batchRename:
        handleBatchRename(command);
        return;
    case Verb::singleFileRename:
        handleSingleFileRename(command);
        return;
    case Verb::smartSelect:
        handleSmartSelect(command);
        return;
    case Verb::compareSync:
        handleCompareSync(command);
        return;
    case Verb::reopenWorkspace:
        handleReopenWorkspace(command);
        return;
    case Verb::duplicateScan:
        handleDuplicateScan(command);
        return;
    case Verb::tidyFolder:
        handleTidyFolder(command);
        return;
    case Verb::editTags:
        handleEditTags(command);
        return;
    case Verb::archiveCompress:
        handleArchiveCompress(command);
        return;
    case Verb::archiveExtract:
        handleArchiveExtract(command);
        return;
    case Verb::showActivityHistory:
        showActivityHistory();
        return;
    case Verb::showPreferences:
        showPreferences();
        return;
    case Verb::copyReference:
        handleCopyReference(command);
        return;
    case Verb::copyCdCommand:
        handleCopyCdCommand(command);
        return;
    }
    logUnhandledVerb(command.verb);
}

void AppDelegate::logUnhandledVerb(VTCommand::Verb verb) {
    VTLog::write(fmt::format("drain: unhandled verb={}, no-op (slice not landed)", toString(verb)));
}

} // namespace veltrip
